// An inspector edit survives the application's sudden death: TesselQV in a
// private session, its inspector's latch clicked through XTest as a user's
// mouse would, the application killed with SIGKILL once the edit is stored,
// then started again.
//
// Without a window manager no window of the application becomes active, so
// the installer, which waits for the main window to, stays away.

#include <signal.h>

#include <algorithm>
#include <optional>

#include "VNLCommon/VNL_KeyStrings.h"
#include "app/model/TesselModelData.h"
#include "app/model/VNLArchiveReader.h"
#include "app/model/VNLControl.h"
#include "platform/events/XTestEventSink.h"
#include "platform/prefs/FileDomain.h"
#include "tests/app/session/ApplicationSession.h"

namespace vnl::app {
namespace {

using vnl::test::eventually;

constexpr char kLatchTitle[] = "Latching";
constexpr events::ModifierFlags kNoModifiers = 0;
constexpr double kIntoTheBox = 8;

class InspectorEditSurvivesAKillTest : public vnl::test::ApplicationSession {
  protected:
    // The inspector's latch check box with its window, once the inspector
    // shows a button.
    std::pair<ax::ElementPtr, ax::ElementPtr> latchCheckBox() {
        ax::ElementPtr window;
        ax::ElementPtr box;
        eventually(
            [&] {
                window = windowTitled(kInspectorTitle);
                box = window ? findTitled(window, ax::Role::CheckBox, kLatchTitle) : nullptr;
                return box != nullptr;
            },
            kStartLimit);
        return {window, box};
    }

    static void click(const ax::ElementPtr& element) {
        const auto at = element->position();
        const auto size = element->size();
        ASSERT_TRUE(at && size);
        // A check box reacts only on its box and its text, which start at its
        // left edge; the widget may be far wider.
        const events::Point box{at->x + std::min(kIntoTheBox, size->width / 2),
                                at->y + size->height / 2};
        events::XTestEventSink mouse;
        mouse.mouseMove(box, kNoModifiers);
        mouse.mouseDown(box, kNoModifiers);
        mouse.mouseUp(box, kNoModifiers);
        mouse.sync();
    }

    // The selected control as the preference file holds it.
    static std::optional<bool> storedLatch() {
        const auto domain = prefs::FileDomain::open(kPreferencesDomain);
        const auto stored = domain ? domain->value(common::VNL_Key_ModelData) : std::nullopt;
        if (!stored || !stored->dict()) {
            return std::nullopt;
        }
        const TesselModelData model(VNLArchiveReader(*stored->dict(), common::VNL_Key_ModelData));
        const VNLControl* control = model.selectedControl();
        return control ? std::optional(control->latched()) : std::nullopt;
    }
};

TEST_F(InspectorEditSurvivesAKillTest, ALatchTickedInTheInspectorIsThereAfterSigkill) {
    startApplication();
    auto [inspector, latch] = latchCheckBox();
    ASSERT_NE(latch, nullptr) << "no inspector with a latch check box";
    ASSERT_EQ(latch->value(), ax::Value{0.0});
    // The main window may cover it.
    ASSERT_TRUE(inspector->raise());
    click(latch);
    ASSERT_TRUE(eventually([&] { return latch->value() == ax::Value{1.0}; }, kSettle))
        << "the click did not reach the check box";

    // Stored within the write-through delay, long before any quit.
    EXPECT_TRUE(eventually([] { return storedLatch() == true; }, kSettle))
        << "the edit never reached the preferences";
    ASSERT_EQ(::kill(application_->pid(), SIGKILL), 0);
    EXPECT_EQ(application_->join(), -1);

    startApplication();
    latch = latchCheckBox().second;
    ASSERT_NE(latch, nullptr);
    EXPECT_EQ(latch->value(), ax::Value{1.0}) << "the restarted application lost the edit";
}

}  // namespace
}  // namespace vnl::app
