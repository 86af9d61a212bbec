// One TesselQV per user: a second start while one runs brings the running
// one to the front and ends at once, saying so where its output goes; it
// opens no window of its own. After the running one was killed outright
// (kill -9), the next start runs, and guards the user's session in turn.

#include <signal.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/log/Log.h"
#include "platform/prefs/XdgFolders.h"
#include "tests/app/session/DesktopSession.h"
#include "tests/fixtures/ScopedEnv.h"

namespace vnl::app {
namespace {

using vnl::test::eventually;

constexpr char kSaysSo[] = "TesselQV already runs for this user: it was brought to the front";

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

    int windowsTitled(const std::string& title) {
        int count = 0;
        for (const Managed& window : stacking_->windows()) {
            count += window.title == title ? 1 : 0;
        }
        return count;
    }
};

TEST_F(OneApplicationPerUserTest, ASecondStartBringsTheRunningOneToTheFrontAndEnds) {
    startAndDismissTheInstaller();
    // The user works in the inspector: the main window is not in front.
    const auto inspectorFrame = inspector();
    ASSERT_TRUE(inspectorFrame);
    clickAt({inspectorFrame->frame.x + 60.0, inspectorFrame->frame.y + 8.0});
    ASSERT_TRUE(eventually(
        [&] {
            const auto shown = inspector();
            return shown && stacking_->activeWindow() == shown->id;
        },
        kSettle))
        << "the inspector did not come to the front";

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

    startAndDismissTheInstaller();
    EXPECT_EQ(startAgain(), 0) << "the start after the kill does not guard the session";
    EXPECT_NE(whatTheSecondSaid().find(kSaysSo), std::string::npos) << whatTheSecondSaid();
}

}  // namespace
}  // namespace vnl::app
