#pragma once
// A private desktop session for the built application: an X server, a
// session and accessibility bus, private XDG folders, and TesselQV started in
// it as its user starts it. Windows and their elements are read through
// AT-SPI, as a screen reader reads them. At the end the application quits
// as at the end of a desktop session, and must end cleanly: a sanitizer's
// report while it tears its windows down fails the test, with the report.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "platform/ax/AtspiAccessibility.h"
#include "platform/ports/RemotePort.h"
#include "platform/prefs/XdgFolders.h"
#include "tests/fixtures/Eventually.h"
#include "tests/fixtures/ScopedEnv.h"
#include "tests/fixtures/servers/AccessibilityBus.h"
#include "tests/fixtures/servers/ChildProcess.h"
#include "tests/fixtures/servers/XvfbServer.h"

namespace vnl::test {

class ApplicationSession : public ::testing::Test {
  protected:
    static constexpr char kApplicationPort[] = "VNL_MessagePort_Tesl";
    static constexpr char kPreferencesDomain[] = "com.varnel.TesselQV";
    static constexpr char kInspectorTitle[] = "Inspector: ";
    // A sanitized build on a machine busy with parallel builds starts
    // slowly: bounds, not delays.
    static constexpr std::chrono::seconds kStartLimit{60};
    static constexpr std::chrono::seconds kSettle{20};

    void SetUp() override {
        if (!XvfbServer::available() || !AccessibilityBus::available()) {
            GTEST_SKIP() << "needs Xvfb, dbus-daemon and at-spi2-core";
        }
        xvfb_ = std::make_unique<XvfbServer>(screen_);
        ASSERT_FALSE(xvfb_->display().empty());
        setenv("DISPLAY", xvfb_->display().c_str(), 1);
        bus_ = std::make_unique<AccessibilityBus>();  // private XDG folders too
        ASSERT_TRUE(bus_->ready());
        setenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1", 1);
        ax_ = ax::AtspiAccessibility::open();
        ASSERT_NE(ax_, nullptr);
    }

    void TearDown() override {
        quitApplication();
        ax_.reset();
        bus_.reset();
        xvfb_.reset();
    }

    void startApplication() {
        ScopedEnv platform("QT_QPA_PLATFORM", "xcb");
        application_ = std::make_unique<ChildProcess>(std::vector<std::string>{VNL_TESSELQV},
                                                      std::vector<int>{}, errorOutput());
        ASSERT_TRUE(application_->started());
        ASSERT_TRUE(eventually(
            [] { return ports::RemotePort::lookup(kApplicationPort).port != nullptr; },
            kStartLimit))
            << "the application never opened its port";
    }

    // Quits the application as a desktop session's end does (SIGTERM): the
    // model is stored and the windows are torn down. A sanitizer ends it with
    // a failure status at its first report.
    void quitApplication() {
        if (!application_) {
            return;
        }
        EXPECT_EQ(application_->stop(kStartLimit), 0)
            << "the application did not quit cleanly; what it wrote:\n"
            << whatItWrote();
        application_.reset();
    }

    // The application's window whose title begins with `prefix`; none when
    // there is no such window now.
    ax::ElementPtr windowTitled(const std::string& prefix) {
        auto windows = ax_->windows(application_->pid());
        for (const auto& window : windows ? *windows : ax::ElementList{}) {
            if (window->title().value_or("").rfind(prefix, 0) == 0) {
                return window;
            }
        }
        return nullptr;
    }

    // The first element of that role and title below `root`.
    static ax::ElementPtr findTitled(const ax::ElementPtr& root, ax::Role role,
                                     const std::string& title) {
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

    // What the application wrote to its standard error, every start's after
    // the one before: a sanitizer's report, and its log lines when it was
    // started with them copied there (log::kStderrCopyEnv).
    static std::string whatItWrote() {
        std::ifstream in(errorOutput());
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

  private:
    static std::string errorOutput() { return prefs::XdgFolders::stateHome() + "/TesselQV.err"; }

  protected:
    // The screen's size, "<width>x<height>"; set before SetUp.
    std::string screen_ = XvfbServer::kDefaultScreen;
    std::unique_ptr<XvfbServer> xvfb_;
    std::unique_ptr<AccessibilityBus> bus_;
    std::unique_ptr<ax::AtspiAccessibility> ax_;
    std::unique_ptr<ChildProcess> application_;
};

}  // namespace vnl::test
