// One TesselQV per user: a second start while one runs brings the running
// one to the front and ends at once, saying so where its output goes; it
// opens no window of its own. After the running one was killed outright
// (kill -9), the next start runs, and guards the user's session in turn. A
// start while the last one is still quitting (storing a large model) waits
// for it to end, saying so in one line, and opens.

#include <signal.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "platform/log/Log.h"
#include "platform/plist/Value.h"
#include "platform/prefs/XdgFolders.h"
#include "tests/app/session/DesktopSession.h"
#include "tests/fixtures/ScopedEnv.h"

namespace vnl::app {
namespace {

using vnl::test::eventually;

constexpr char kSaysSo[] = "TesselQV already runs for this user: it was brought to the front";
constexpr char kWaits[] = "TesselQV is still quitting for this user: this start waits for it";
constexpr char kOnePerUserPort[] = "TesselQV";
// About 30 MB stored: the quit takes a second or more.
constexpr int kLargeModelKeysets = 25;
constexpr int kQuickRestarts = 3;

class OneApplicationPerUserTest : public vnl::test::DesktopSession {
  protected:
    // Starts TesselQV again, as a user would from a terminal or a launcher,
    // and waits for it to end; its exit status.
    int startAgain() {
        vnl::test::ScopedEnv platform("QT_QPA_PLATFORM", "xcb");
        vnl::test::ScopedEnv logged(vnl::log::kStderrCopyEnv, "1");
        vnl::test::ChildProcess again({VNL_TESSELQV}, {}, secondOutput());
        EXPECT_TRUE(again.started());
        return again.join();
    }

    static std::string secondOutput() {
        return prefs::XdgFolders::stateHome() + "/second-start.err";
    }
    static std::string whatTheSecondSaid() {
        std::ifstream in(secondOutput());
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // TesselQV started beside the running one, its log lines in
    // secondOutput().
    static std::unique_ptr<vnl::test::ChildProcess> startBeside() {
        vnl::test::ScopedEnv platform("QT_QPA_PLATFORM", "xcb");
        vnl::test::ScopedEnv logged(vnl::log::kStderrCopyEnv, "1");
        std::remove(secondOutput().c_str());
        auto started = std::make_unique<vnl::test::ChildProcess>(
            std::vector<std::string>{VNL_TESSELQV}, std::vector<int>{}, secondOutput());
        EXPECT_TRUE(started->started());
        return started;
    }

    // The running application's main window shows.
    bool mainWindowOpens() {
        return eventually(
            [&] {
                for (const Managed& window : stacking_->windows()) {
                    if (window.pid == application_->pid() && window.title == kMainWindowTitle) {
                        return true;
                    }
                }
                return false;
            },
            kStartLimit);
    }

    // Many keysets, as a user who works with many applications has.
    static void storeALargeModel() {
        app::TesselModelData model;
        for (int keyset = 1; keyset < kLargeModelKeysets; ++keyset) {
            char signature[5];
            std::snprintf(signature, sizeof signature, "A%03d", keyset);
            model.addKeysetWithName("Application " + std::to_string(keyset),
                                    plist::fourCCFromString(signature));
        }
        storeModel(model);
    }

    static std::size_t timesSaid(const std::string& what) {
        const std::string said = whatTheSecondSaid();
        std::size_t count = 0;
        for (auto at = said.find(what); at != std::string::npos; at = said.find(what, at + 1)) {
            ++count;
        }
        return count;
    }

    bool inspectorIsActive() {
        const auto shown = inspector();
        return shown && stacking_->activeWindow() == shown->id;
    }

    // A click on the inspector's title bar brings it to the front. Right
    // after the installer closes, the application may still be handing the
    // keyboard back to the installer's owner, the main window, and on a busy
    // machine that comes after the click: the user then clicks again.
    bool inspectorStaysInFront() {
        using namespace std::chrono_literals;
        constexpr int kClicks = 4;
        constexpr auto kStays = 1s;
        for (int click = 0; click < kClicks; ++click) {
            const auto frame = inspector();
            if (!frame) {
                return false;
            }
            clickAt({frame->frame.x + 60.0, frame->frame.y + 8.0});
            if (!eventually([&] { return inspectorIsActive(); }, kSettle)) {
                continue;
            }
            const auto until = std::chrono::steady_clock::now() + kStays;
            bool stayed = true;
            while (stayed && std::chrono::steady_clock::now() < until) {
                stayed = inspectorIsActive();
                std::this_thread::sleep_for(50ms);
            }
            if (stayed) {
                return true;
            }
        }
        return false;
    }

    int windowsTitled(const std::string& title) {
        int count = 0;
        for (const Managed& window : stacking_->windows()) {
            count += window.title == title ? 1 : 0;
        }
        return count;
    }
};

TEST_F(OneApplicationPerUserTest, ASecondStartBringsTheRunningOneToTheFrontAndEnds) {
    ASSERT_NO_FATAL_FAILURE(startAndDismissTheInstaller());
    // The user works in the inspector: the main window is not in front.
    ASSERT_TRUE(inspectorStaysInFront()) << "the inspector did not come to the front";

    EXPECT_EQ(startAgain(), 0);
    EXPECT_NE(whatTheSecondSaid().find(kSaysSo), std::string::npos) << whatTheSecondSaid();
    const auto main = managed(kMainWindowTitle);
    ASSERT_TRUE(main);
    EXPECT_TRUE(eventually([&] { return stacking_->activeWindow() == main->id; }, kSettle))
        << "the running application did not come to the front";
    EXPECT_EQ(windowsTitled(kMainWindowTitle), 1) << stacking_->describe();
}

TEST_F(OneApplicationPerUserTest, AfterAKillTheNextStartRuns) {
    startApplication();
    ASSERT_EQ(::kill(application_->pid(), SIGKILL), 0);
    EXPECT_EQ(application_->join(), -1);
    application_.reset();

    ASSERT_NO_FATAL_FAILURE(startAndDismissTheInstaller());
    EXPECT_EQ(startAgain(), 0) << "the start after the kill does not guard the session";
    EXPECT_NE(whatTheSecondSaid().find(kSaysSo), std::string::npos) << whatTheSecondSaid();
}

// The quitting application is held (SIGSTOP) while it stores the model, so
// the next start surely meets it there.
TEST_F(OneApplicationPerUserTest, AStartWhileTheLastOneQuitsWaitsForItToEndAndOpens) {
    storeALargeModel();
    ASSERT_NO_FATAL_FAILURE(startAndDismissTheInstaller());
    const pid_t quitting = application_->pid();
    ASSERT_EQ(::kill(quitting, SIGTERM), 0);
    ASSERT_TRUE(eventually(
        [] { return ports::RemotePort::lookup(kOnePerUserPort).status == ports::Status::NoPort; },
        kStartLimit))
        << "the quitting application kept taking asks";
    ASSERT_EQ(::kill(quitting, SIGSTOP), 0);
    auto next = startBeside();
    const bool waited = eventually([] { return timesSaid(kWaits) == 1; }, kStartLimit);
    ASSERT_EQ(::kill(quitting, SIGCONT), 0);
    EXPECT_TRUE(waited) << whatTheSecondSaid();
    EXPECT_EQ(application_->join(), 0) << "the quitting application did not end cleanly";
    application_ = std::move(next);
    EXPECT_TRUE(mainWindowOpens()) << "the start after the quit opened nothing:\n"
                                   << whatTheSecondSaid();
    EXPECT_EQ(timesSaid(kWaits), 1u) << whatTheSecondSaid();
}

// As a user does it: quit, and start again at once.
TEST_F(OneApplicationPerUserTest, EveryStartRightAfterAQuitOpens) {
    storeALargeModel();
    ASSERT_NO_FATAL_FAILURE(startAndDismissTheInstaller());
    for (int restart = 1; restart <= kQuickRestarts; ++restart) {
        ASSERT_EQ(::kill(application_->pid(), SIGTERM), 0);
        auto next = startBeside();
        EXPECT_EQ(application_->join(), 0) << "the quitting application did not end cleanly";
        application_ = std::move(next);
        ASSERT_TRUE(mainWindowOpens()) << "restart " << restart << " opened nothing:\n"
                                       << whatTheSecondSaid();
        EXPECT_EQ(whatTheSecondSaid().find("this start ends"), std::string::npos)
            << whatTheSecondSaid();
    }
}

}  // namespace
}  // namespace vnl::app
