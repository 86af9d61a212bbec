#pragma once
// The application's controller offscreen, as tests drive it: Qt's offscreen
// platform, the application's port served by Qt's loop, the controller's
// timers on test time, the preferences in private XDG folders, and a
// stand-in for the driver's port.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <chrono>
#include <cstdlib>

#include "app/shell/NotificationCenter.h"
#include "app/shell/QtRunLoop.h"
#include "app/shell/TesselController.h"
#include "platform/prefs/FileDomain.h"
#include "platform/runloop/ManualScheduler.h"
#include "tests/app/shell/ShellMainWindow.h"
#include "tests/fixtures/Eventually.h"
#include "tests/fixtures/fake_driver/FakeDriverPort.h"
#include "tests/support/PrivateXdgFolders.h"

namespace vnl::shell::test {

// One offscreen application for the whole test program, made before the
// first test and gone before the program's static objects are.
class OffscreenApplication : public ::testing::Environment {
  public:
    void SetUp() override {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        application_ = std::make_unique<QApplication>(argc_, argv_);
    }
    void TearDown() override { application_.reset(); }

  private:
    int argc_ = 1;
    char name_[11] = "shell-test";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> application_;
};

inline ::testing::Environment* const offscreenApplication =
    ::testing::AddGlobalTestEnvironment(new OffscreenApplication);

// Runs Qt's events until the condition holds; false when it still does not
// after the limit.
template <typename Predicate>
bool processUntil(Predicate done, std::chrono::milliseconds limit = vnl::test::kEventBound) {
    return vnl::test::eventually(
        [&] {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            return done();
        },
        limit);
}

// Runs Qt's events for a while (for things that must not happen).
inline void processFor(std::chrono::milliseconds time) {
    processUntil([] { return false; }, time);
}

// The product controller with the installer replaced by a counter.
class TestController : public TesselController {
  public:
    using TesselController::TesselController;
    int installChecks = 0;

  protected:
    void startInstall(const ProductNames&, bool) override { ++installChecks; }
};

class ShellFixture : public ::testing::Test {
  protected:
    ShellFixture() : loop(QCoreApplication::instance()) {}

    ~ShellFixture() override {
        window.reset();
        controller.reset();
    }

    // The controller and its main window, not yet awake.
    void makeController() {
        controller =
            std::make_unique<TestController>(ShellContext{loop, timers, *defaults, notifications});
        window = std::make_unique<ShellMainWindow>(*controller);
    }

    // The start-up as main() runs it, up to the event loop.
    void start() {
        makeController();
        controller->awakeFromNib();
        controller->windowIsAwake();
        controller->applicationDidFinishLaunching();
    }

    std::uint32_t lastWord(std::uint32_t code) {
        EXPECT_TRUE(driver.waitFor(code));
        const auto sent = driver.messagesWithCode(code);
        if (sent.empty() || sent.back().payload.size() < 4) {
            return 0xFFFFFFFF;
        }
        const auto& p = sent.back().payload;
        return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
    }

    test_support::PrivateXdgFolders folders;
    runloop::ManualClock clock;
    runloop::ManualScheduler timers{clock};
    QtRunLoop loop;
    std::unique_ptr<prefs::FileDomain> defaults =
        prefs::FileDomain::open(TesselController::kPreferencesDomain);
    NotificationCenter notifications;
    vnl::test::FakeDriverPort driver;
    std::unique_ptr<TestController> controller;
    std::unique_ptr<ShellMainWindow> window;
};

}  // namespace vnl::shell::test
