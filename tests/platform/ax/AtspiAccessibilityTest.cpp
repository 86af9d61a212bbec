// The AT-SPI backend against a real Qt application: a private X server, a
// private session and accessibility bus, and the test window of
// AxTestWindow.cpp. Each case runs with the backend in the test's process
// and through the helper process (RemoteAccessibility), which must answer
// alike.

#include <signal.h>
#include <stdlib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <thread>

#include "platform/ax/AtspiAccessibility.h"
#include "platform/ax/DeadlineScope.h"
#include "platform/ax/RemoteAccessibility.h"
#include "tests/fixtures/Eventually.h"
#include "tests/fixtures/servers/AccessibilityBus.h"
#include "tests/fixtures/servers/ChildProcess.h"
#include "tests/fixtures/servers/XvfbServer.h"

namespace vnl::ax {
namespace {

using namespace std::chrono_literals;
using vnl::test::AccessibilityBus;
using vnl::test::ChildProcess;
using vnl::test::eventually;
using vnl::test::XvfbServer;

// The test window writes "ready" on this descriptor once its windows are shown; SetUp hands it to
// the child and reads that line before it looks for any window.
constexpr int kReadyFd = 3;

// How long eventually() keeps retrying a check that waits on the application and the bus to catch
// up: window lists, presses and changed values.
constexpr std::chrono::milliseconds kSettle = 5s;

// Depth first, as the agent searches.
ElementPtr findById(const ElementPtr& root, const std::string& identifier) {
    // Depth first, a child before its own children: an earlier sibling's whole subtree is searched
    // before a later sibling, and the root itself is never compared. A failed children() counts as
    // not found.
    auto children = root->children();
    if (!children)
        return nullptr;
    for (const auto& child : *children) {
        auto basics = child->basics();
        if (basics && basics->identifier == identifier)
            return child;
        if (auto below = findById(child, identifier))
            return below;
    }
    return nullptr;
}

// Which Accessibility the fixture builds: AtspiAccessibility in this process, or
// RemoteAccessibility, which works through the helper program.
enum class Backend { InProcess, ThroughHelper };

std::string nameOf(Backend backend) {
    return backend == Backend::InProcess ? "InProcess" : "ThroughHelper";
}

// gtest finds this overload by argument-dependent lookup and uses it to print the parameter in
// failure messages.
void PrintTo(Backend backend, std::ostream* out) {
    *out << nameOf(backend);
}

class AtspiAccessibilityTest : public ::testing::TestWithParam<Backend> {
  protected:
    void SetUp() override {
        if (!XvfbServer::available() || !AccessibilityBus::available())
            GTEST_SKIP() << "needs Xvfb, dbus-daemon and at-spi2-core";
        // DISPLAY and the Qt variables are set in this process before the helper and the window
        // start. QT_LINUX_ACCESSIBILITY_ALWAYS_ON makes Qt publish its tree over AT-SPI.
        xvfb_ = std::make_unique<XvfbServer>();
        ASSERT_FALSE(xvfb_->display().empty());
        setenv("DISPLAY", xvfb_->display().c_str(), 1);
        bus_ = std::make_unique<AccessibilityBus>();
        ASSERT_TRUE(bus_->ready());
        setenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1", 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        // Opened first: an application that starts later must be found too.
        if (GetParam() == Backend::InProcess) {
            ax_ = AtspiAccessibility::open();
        } else {
            auto remote = std::make_unique<RemoteAccessibility>(
                std::vector<std::string>{VNL_AX_HELPER});
            // Kept before ownership moves into ax_, so HelperReplacementTest can read helperPid();
            // it stays null for InProcess.
            remote_ = remote.get();
            ax_ = std::move(remote);
        }
        ASSERT_NE(ax_, nullptr);
        window_ = std::make_unique<ChildProcess>(std::vector<std::string>{VNL_AX_TEST_WINDOW},
                                                 std::vector<int>{kReadyFd});
        ASSERT_EQ(window_->readLine(kReadyFd, vnl::test::kStartBound), "ready");
        // Waits until both windows of the child are listed, the main one and "Second Window", then
        // fetches the list again.
        ASSERT_TRUE(eventually(
            [&] {
                auto list = ax_->windows(window_->pid());
                return list && list->size() == 2;
            },
            kSettle));
        windows_ = *ax_->windows(window_->pid());
        // Picked by title, because the list's order can change (raising a window reorders it).
        for (const auto& window : windows_) {
            if (window->title() == "Tessel Test Window")
                main_ = window;
        }
        ASSERT_NE(main_, nullptr);
    }

    // Released in reverse order of creation. Elements go first, then the backend that gave them
    // out, then the window process, the bus and the X server.
    void TearDown() override {
        windows_.clear();
        main_.reset();
        ax_.reset();
        window_.reset();
        bus_.reset();
        xvfb_.reset();
    }

    // Searches only the main window's tree. A miss is recorded with its identifier, and null is
    // returned so the caller's ASSERT stops the case.
    ElementPtr element(const std::string& identifier) {
        auto found = findById(main_, identifier);
        EXPECT_NE(found, nullptr) << identifier;
        return found;
    }

    std::unique_ptr<XvfbServer> xvfb_;
    std::unique_ptr<AccessibilityBus> bus_;
    std::unique_ptr<ChildProcess> window_;
    std::unique_ptr<Accessibility> ax_;
    RemoteAccessibility* remote_ = nullptr;
    ElementList windows_;
    ElementPtr main_;
};

TEST_P(AtspiAccessibilityTest, ReadsWritesAndPressesTheControlsOfAQtWindow) {
    // The line edit made with "42abc". setValue alone is not checked; the value reads "77" after
    // confirm().
    auto field = element("_NS:10");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->basics()->role, Role::TextField);
    EXPECT_EQ(field->value(), Value{std::string("42abc")});
    EXPECT_TRUE(field->setValue("77"));
    EXPECT_TRUE(field->confirm());
    EXPECT_EQ(field->value(), Value{std::string("77")});

    auto slider = element("_NS:15");
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->value(), Value{30.0});

    auto group = element("_NS:13");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->basics()->role, Role::RadioGroup);
    auto buttons = group->children();
    ASSERT_TRUE(buttons);
    ASSERT_EQ(buttons->size(), 3u);
    // Radio buttons read 1.0 when checked and 0.0 otherwise; "Second" starts checked. The press
    // lands asynchronously, hence eventually.
    EXPECT_EQ((*buttons)[0]->value(), Value{0.0});
    EXPECT_EQ((*buttons)[1]->value(), Value{1.0});
    EXPECT_TRUE((*buttons)[2]->press());
    EXPECT_TRUE(eventually([&] { return (*buttons)[2]->value() == Value{1.0}; }, kSettle));

    auto button = element("_NS:12");
    auto label = element("_NS:14");
    ASSERT_TRUE(button && label);
    EXPECT_EQ(button->basics()->role, Role::Button);
    EXPECT_EQ(label->value(), Value{std::string("idle")});
    // The label changes through Qt's clicked signal inside the application, so the new text is
    // awaited.
    EXPECT_TRUE(button->press());
    EXPECT_TRUE(
        eventually([&] { return label->value() == Value{std::string("pressed")}; }, kSettle));
    ASSERT_NE(button->parent(), nullptr);
    EXPECT_EQ(button->parent()->title(), "Tessel Test Window");
}

TEST_P(AtspiAccessibilityTest, GivesWindowFramesAndRaisesWindows) {
    // Matches setGeometry(50, 60, 300, 320) in the test window.
    EXPECT_EQ(main_->position(), (Point{50, 60}));
    EXPECT_EQ(main_->size(), (Size{300, 320}));

    // windows_ holds exactly two windows, so whichever is not main_ is the second.
    ElementPtr second = windows_[0] == main_ ? windows_[1] : windows_[0];
    ASSERT_TRUE(second->raise());
    EXPECT_TRUE(eventually(
        [&] {
            auto list = ax_->windows(window_->pid());
            return list && !list->empty() && (*list)[0]->title() == "Second Window";
        },
        kSettle));
}

TEST_P(AtspiAccessibilityTest, GivesUpAtTheDeadlineWhenTheApplicationHangs) {
    auto field = element("_NS:10");
    ASSERT_NE(field, nullptr);
    // SIGSTOP freezes the application. Within the scope, calls give up 200 ms after started and
    // return an empty Value or fail, and the 600 ms bound leaves room for both calls.
    kill(window_->pid(), SIGSTOP);
    auto started = std::chrono::steady_clock::now();
    {
        DeadlineScope deadline(*ax_, started + 200ms);
        EXPECT_EQ(field->value(), Value{});
        EXPECT_FALSE(field->children());
    }
    auto took = std::chrono::steady_clock::now() - started;
    kill(window_->pid(), SIGCONT);
    EXPECT_LT(took, 600ms);
    // With the scope gone and the process resumed, the same element answers again.
    EXPECT_EQ(field->value(), Value{std::string("42abc")});
}

TEST_P(AtspiAccessibilityTest, ReportsChangesOfTheObservedApplication) {
    int changes = 0;
    // The callback runs only when deliverChanges() is called, so each retry of the check pumps it.
    auto observation = ax_->observe(window_->pid(), [&] { ++changes; });
    auto field = element("_NS:10");
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(field->setValue("5"));
    EXPECT_TRUE(eventually(
        [&] {
            ax_->deliverChanges();
            return changes > 0;
        },
        kSettle));
}

// A call that blocks inside the helper for good (a helper stopped with
// SIGSTOP stands for it) is given up at the deadline; the helper is replaced,
// the elements it handed out fail at once, and new ones answer.
using HelperReplacementTest = AtspiAccessibilityTest;

TEST_P(HelperReplacementTest, ReplacesAHelperStuckInACall) {
    auto field = element("_NS:10");
    ASSERT_NE(field, nullptr);
    const pid_t stuck = remote_->helperPid();
    // Stopping the helper, not the application, leaves the call blocked inside the helper.
    kill(stuck, SIGSTOP);
    auto started = std::chrono::steady_clock::now();
    {
        DeadlineScope deadline(*ax_, started + 200ms);
        EXPECT_FALSE(ax_->windows(window_->pid()));
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, 600ms);
    EXPECT_TRUE(eventually(
        [&] {
            ax_->deliverChanges();
            // A new, positive pid shows the stuck helper was replaced.
            return remote_->helperPid() > 0 && remote_->helperPid() != stuck;
        },
        kSettle));
    // The element from the old helper fails at once, without any deadline in place.
    EXPECT_EQ(field->value(), Value{});
    ElementList windows;
    ASSERT_TRUE(eventually(
        [&] {
            windows = ax_->windows(window_->pid()).value_or(ElementList{});
            return windows.size() == 2;
        },
        kSettle));
    // main_ is reassigned, so element() searches the tree handed out by the new helper.
    for (const auto& window : windows) {
        if (window->title() == "Tessel Test Window")
            main_ = window;
    }
    auto again = element("_NS:10");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->value(), Value{std::string("42abc")});
}

INSTANTIATE_TEST_SUITE_P(Backends, AtspiAccessibilityTest,
                         ::testing::Values(Backend::InProcess, Backend::ThroughHelper),
                         [](const auto& backend) { return nameOf(backend.param); });
// Only the helper backend, since remote_ stays null in process.
INSTANTIATE_TEST_SUITE_P(Backends, HelperReplacementTest, ::testing::Values(Backend::ThroughHelper),
                         [](const auto& backend) { return nameOf(backend.param); });

}  // namespace
}  // namespace vnl::ax
