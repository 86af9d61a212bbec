// An inspector edit survives the application's sudden death: TesselQV in a
// private session, its inspector's latch clicked through XTest as a user's
// mouse would, the application killed with SIGKILL once the edit is stored,
// then started again. The same after a start on a settings file cut short:
// the user is told, the damaged file is kept, and what follows is stored.
//
// Without a window manager no window of the application becomes active, so
// the installer, which waits for the main window to, stays away.

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/model/VNLControl.h"
#include "tests/app/session/EditSession.h"

namespace vnl::app {
namespace {

namespace fs = std::filesystem;
using vnl::test::eventually;

constexpr char kLatchTitle[] = "Latching";
constexpr char kNoticeTitle[] = "Settings Could Not Be Read";

class InspectorEditSurvivesAKillTest : public vnl::test::EditSession {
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

    // The selected control as the preference file holds it.
    static std::optional<bool> storedLatch() {
        const auto model = storedModel();
        const VNLControl* control = model ? model->selectedControl() : nullptr;
        return control ? std::optional(control->latched()) : std::nullopt;
    }

    // Ticks the latch and waits until it is stored; then kills the
    // application and starts it again.
    void tickLatchAndSurviveAKill() {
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

    static std::vector<fs::path> keptCopies() {
        std::vector<fs::path> kept;
        for (const auto& entry : fs::directory_iterator(settingsFile().parent_path())) {
            if (entry.path().filename().string().find(".damaged-") != std::string::npos) {
                kept.push_back(entry.path());
            }
        }
        return kept;
    }

    // Every text in the window, one per line.
    static std::string textsIn(const ax::ElementPtr& root) {
        std::string all;
        auto children = root->children();
        for (const auto& child : children ? *children : ax::ElementList{}) {
            all += child->title().value_or("") + "\n" + textsIn(child);
        }
        return all;
    }

    static fs::path settingsFile() {
        return fs::path(prefs::FileDomain::configDirectory()) /
               (std::string(kPreferencesDomain) + ".plist");
    }
};

TEST_F(InspectorEditSurvivesAKillTest, ALatchTickedInTheInspectorIsThereAfterSigkill) {
    startApplication();
    tickLatchAndSurviveAKill();
}

TEST_F(InspectorEditSurvivesAKillTest, AfterACutSettingsFileTheUserIsToldAndEditsAreKept) {
    TesselModelData model;
    model.addKeysetWithName(std::string("Editor"), plist::fourCCFromString("Edtr"));
    storeModel(model);
    std::string whole;
    {
        std::ifstream in(settingsFile(), std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::string cut = whole.substr(0, whole.size() / 2);
    std::ofstream(settingsFile(), std::ios::binary | std::ios::trunc) << cut;

    startApplication();
    ax::ElementPtr notice;
    ASSERT_TRUE(eventually([&] { return (notice = windowTitled(kNoticeTitle)) != nullptr; },
                           kStartLimit))
        << "the user was not told";
    const std::vector<fs::path> kept = keptCopies();
    ASSERT_EQ(kept.size(), 1u) << "the damaged file was not kept";
    std::ifstream copy(kept[0], std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), {}), cut);
    const std::string told = textsIn(notice);
    EXPECT_NE(told.find("could not read its settings file"), std::string::npos) << told;
    EXPECT_NE(told.find(kept[0].string()), std::string::npos) << told;
    ASSERT_TRUE(pressUntil([&] { return findTitled(notice, ax::Role::Button, "OK"); },
                           [&] { return windowTitled(kNoticeTitle) == nullptr; }))
        << "the notice did not close";

    tickLatchAndSurviveAKill();
    EXPECT_EQ(storedModel()->numberOfKeysets(), 1) << "the fresh model was not the one stored";
    EXPECT_EQ(windowTitled(kNoticeTitle), nullptr) << "told again about a sound file";
    EXPECT_EQ(keptCopies(), kept);
}

}  // namespace
}  // namespace vnl::app
