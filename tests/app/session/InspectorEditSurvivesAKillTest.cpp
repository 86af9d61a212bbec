// The built application as its user meets it: TesselQV on a private X server
// with a private accessibility bus, its inspector found through AT-SPI and
// clicked through XTest as a user's mouse would, then the application killed
// without warning and started again.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "VNLCommon/VNL_KeyStrings.h"
#include "app/model/TesselModelData.h"
#include "app/model/VNLArchiveReader.h"
#include "app/model/VNLControl.h"
#include "platform/ax/AtspiAccessibility.h"
#include "platform/events/XTestEventSink.h"
#include "platform/ports/RemotePort.h"
#include "platform/prefs/FileDomain.h"
#include "tests/fixtures/Eventually.h"
#include "tests/fixtures/servers/AccessibilityBus.h"
#include "tests/fixtures/servers/ChildProcess.h"
#include "tests/fixtures/servers/XvfbServer.h"

namespace vnl::app {
namespace {

using namespace std::chrono_literals;
using vnl::test::AccessibilityBus;
using vnl::test::ChildProcess;
using vnl::test::eventually;
using vnl::test::XvfbServer;

constexpr char kPreferencesDomain[] = "com.varnel.TesselQV";
constexpr char kApplicationPort[] = "VNL_MessagePort_Tesl";
constexpr char kInspectorTitle[] = "Inspector: ";
constexpr char kLatchTitle[] = "Latching";
constexpr events::ModifierFlags kNoModifiers = 0;
constexpr double kIntoTheBox = 8;
// A sanitized build under a machine busy with parallel builds starts slowly;
// a bound, not a delay.
constexpr auto kStartLimit = 60s;
constexpr auto kSettle = 10s;

ax::ElementPtr findTitled(const ax::ElementPtr& root, ax::Role role, const std::string& title) {
    auto children = root->children();
    if (!children) {
        return nullptr;
    }
    for (const auto& child : *children) {
        auto basics = child->basics();
        if (basics && basics->role == role && child->title() == title) {
            return child;
        }
        if (auto below = findTitled(child, role, title)) {
            return below;
        }
    }
    return nullptr;
}

class InspectorEditSurvivesAKillTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!XvfbServer::available() || !AccessibilityBus::available()) {
            GTEST_SKIP() << "needs Xvfb, dbus-daemon and at-spi2-core";
        }
        xvfb_ = std::make_unique<XvfbServer>();
        ASSERT_FALSE(xvfb_->display().empty());
        setenv("DISPLAY", xvfb_->display().c_str(), 1);
        bus_ = std::make_unique<AccessibilityBus>();  // private XDG folders too
        ASSERT_TRUE(bus_->ready());
        setenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1", 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        ax_ = ax::AtspiAccessibility::open();
        ASSERT_NE(ax_, nullptr);
    }

    void TearDown() override {
        application_.reset();
        ax_.reset();
        bus_.reset();
        xvfb_.reset();
    }

    void startApplication() {
        application_ = std::make_unique<ChildProcess>(std::vector<std::string>{VNL_TESSELQV});
        ASSERT_TRUE(application_->started());
        ASSERT_TRUE(eventually(
            [] { return ports::RemotePort::lookup(kApplicationPort).port != nullptr; },
            kStartLimit))
            << "the application never opened its port";
    }

    // The first element of that role and title in a window whose title
    // holds `window`, once there is one.
    ax::ElementPtr findInWindow(const std::string& window, ax::Role role,
                                const std::string& title) {
        ax::ElementPtr found;
        eventually(
            [&] {
                auto windows = ax_->windows(application_->pid());
                for (const auto& candidate : windows ? *windows : ax::ElementList{}) {
                    if (!found &&
                        candidate->title().value_or("").find(window) != std::string::npos) {
                        found = findTitled(candidate, role, title);
                        foundIn_ = candidate;
                    }
                }
                return found != nullptr;
            },
            kStartLimit);
        return found;
    }

    void click(const ax::ElementPtr& element) {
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
    std::optional<bool> storedLatch() {
        const auto domain = prefs::FileDomain::open(kPreferencesDomain);
        const auto stored = domain ? domain->value(common::VNL_Key_ModelData) : std::nullopt;
        if (!stored || !stored->dict()) {
            return std::nullopt;
        }
        const TesselModelData model(VNLArchiveReader(*stored->dict(), common::VNL_Key_ModelData));
        const VNLControl* control = model.selectedControl();
        return control ? std::optional(control->latched()) : std::nullopt;
    }

    std::unique_ptr<XvfbServer> xvfb_;
    std::unique_ptr<AccessibilityBus> bus_;
    std::unique_ptr<ax::AtspiAccessibility> ax_;
    std::unique_ptr<ChildProcess> application_;
    ax::ElementPtr foundIn_;  // the window of the last element found
};

// Without a window manager no window of the application becomes active, so
// the installer, which waits for the main window to, stays away.
TEST_F(InspectorEditSurvivesAKillTest, ALatchTickedInTheInspectorIsThereAfterSigkill) {
    startApplication();
    ax::ElementPtr latch = findInWindow(kInspectorTitle, ax::Role::CheckBox, kLatchTitle);
    ASSERT_NE(latch, nullptr) << "no inspector with a latch check box";
    ASSERT_EQ(latch->value(), ax::Value{0.0});
    // The main window may cover it.
    ASSERT_TRUE(foundIn_->raise());
    click(latch);
    ASSERT_TRUE(eventually([&] { return latch->value() == ax::Value{1.0}; }, kSettle))
        << "the click did not reach the check box";

    // Stored within the write-through delay, long before any quit.
    EXPECT_TRUE(eventually([&] { return storedLatch() == true; }, kSettle))
        << "the edit never reached the preferences";
    ASSERT_EQ(::kill(application_->pid(), SIGKILL), 0);
    EXPECT_EQ(application_->join(), -1);

    startApplication();
    latch = findInWindow(kInspectorTitle, ax::Role::CheckBox, kLatchTitle);
    ASSERT_NE(latch, nullptr);
    EXPECT_EQ(latch->value(), ax::Value{1.0}) << "the restarted application lost the edit";
}

}  // namespace
}  // namespace vnl::app
