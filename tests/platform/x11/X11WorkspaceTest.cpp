// The front application and the running applications of a real X server,
// with the test playing the window manager.

// GoogleTest before any X header: X defines macros (None, Bool) that clash.
#include <gtest/gtest.h>

#include "platform/x11/X11Workspace.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "platform/log/Log.h"
#include "platform/runloop/Executor.h"
#include "tests/fixtures/Eventually.h"
#include "tests/fixtures/RunOn.h"
#include "tests/fixtures/desktop/TestWindowManager.h"
#include "tests/fixtures/desktop/XdgDataFolders.h"
#include "tests/fixtures/servers/XvfbServer.h"

namespace vnl::x11 {
namespace {

using namespace std::chrono_literals;
using test::eventually;
using workspace::AppIdentity;
using workspace::kNoSignature;
using test::TestWindowManager;

// A process id that belonged to a process that has ended.
pid_t endedProcess() {
    // _exit, rather than exit, keeps the forked copy from running the test binary's atexit
    // handlers and static destructors. waitpid reaps the child so its pid no longer names a live
    // process.
    pid_t child = fork();
    if (child == 0) {
        _exit(0);
    }
    waitpid(child, nullptr, 0);
    return child;
}

// The workspace is built, used and destroyed only inside onLoop tasks on the executor's thread.
// The front-application handler runs there too, so seen_ is guarded by mutex_.
class X11WorkspaceTest : public ::testing::Test {
  protected:
    // Runs the task on the executor and hands back its result to the test thread.
    template <typename Task>
    auto onLoop(Task task) {
        return test::runOn(executor_, std::move(task));
    }

    void SetUp() override {
        if (!test::XvfbServer::available()) {
            GTEST_SKIP() << "Xvfb is not installed";
        }
        server_ = std::make_unique<test::XvfbServer>();
        ASSERT_FALSE(server_->display().empty());
        manager_ = std::make_unique<TestWindowManager>(server_->display());
        ASSERT_TRUE(manager_->ok());
        folders_.writeEntry(folders_.system(), "org.example.Editor.desktop",
                            "[Desktop Entry]\nType=Application\nName=Editor\n"
                            "X-AppSignature=EdIt\nX-AppVersion=2.1\n");
        executor_.start();
    }

    // The workspace is destroyed on the loop thread before the loop is stopped and joined.
    void TearDown() override {
        onLoop([this] { workspace_.reset(); });
        executor_.stop();
        executor_.join();
    }

    // The handler is installed in the same loop task that creates the workspace. Each report it
    // receives is appended to seen_ in order.
    void startWorkspace() {
        onLoop([this] {
            workspace_ = std::make_unique<X11Workspace>(executor_, server_->display());
            workspace_->setFrontAppHandler([this](const AppIdentity& front) {
                std::lock_guard lock(mutex_);
                seen_.push_back(front);
            });
        });
        ASSERT_TRUE(onLoop([this] { return workspace_->available(); }));
    }

    // Returns a copy taken under the lock, since the loop thread may append at any moment.
    std::vector<AppIdentity> seen() {
        std::lock_guard lock(mutex_);
        return seen_;
    }

    // False while nothing has been reported yet.
    bool lastSeenIs(const std::string& bundleId) {
        auto all = seen();
        return !all.empty() && all.back().bundleId == bundleId;
    }

    test::XdgDataFolders folders_;
    std::unique_ptr<test::XvfbServer> server_;
    std::unique_ptr<TestWindowManager> manager_;
    runloop::Executor executor_;
    std::unique_ptr<X11Workspace> workspace_;
    std::mutex mutex_;
    std::vector<AppIdentity> seen_;
};

// The terminal is front before the workspace starts, so that application is read with
// frontApplication(). The later count of 2 (editor, then terminal) shows that this starting state
// is not reported through the handler.
TEST_F(X11WorkspaceTest, FollowsEachActivationWithTheWholeIdentity) {
    // The third field is the GTK id, which leads to the editor entry even though the class is
    // "Editor".
    Window editor = manager_->open({"editor", "Editor", "org.example.Editor", "", getpid()});
    Window editorTwo = manager_->open({"editor", "Editor", "org.example.Editor", "", getpid()});
    Window terminal = manager_->open({"xterm", "XTerm", "", "", getpid()});
    manager_->activate(terminal);
    startWorkspace();
    EXPECT_EQ(onLoop([this] { return workspace_->frontApplication().bundleId; }), "XTerm");

    manager_->activate(editor);
    ASSERT_TRUE(eventually([&] { return lastSeenIs("org.example.Editor"); }));
    AppIdentity front = seen().back();
    EXPECT_EQ(front.signature, plist::fourCCFromString("EdIt"));
    EXPECT_EQ(front.shortVersion, "2.1");
    EXPECT_EQ(front.pid, getpid());

    // Activating the editor's second window reports nothing new; only the switch to the terminal
    // adds a report.
    manager_->activate(editorTwo);  // another window of the same application
    manager_->activate(terminal);
    ASSERT_TRUE(eventually([&] { return lastSeenIs("XTerm"); }));
    EXPECT_EQ(seen().back().signature, kNoSignature) << "nothing inherited from the editor";
    EXPECT_EQ(seen().back().shortVersion, "");
    EXPECT_EQ(seen().size(), 2u) << "the editor's second window is no new application";

    // Activating None leaves no front window, which is reported as an empty bundle id.
    manager_->activate(None);
    ASSERT_TRUE(eventually([&] { return lastSeenIs(""); }));
}

TEST_F(X11WorkspaceTest, QuickSwitchesEndOnTheLastApplication) {
    Window editor = manager_->open({"editor", "Editor", "org.example.Editor", "", getpid()});
    Window terminal = manager_->open({"xterm", "XTerm", "", "", getpid()});
    startWorkspace();
    // The last of the 20 activations, i = 19, is odd, so the terminal ends in front.
    for (int i = 0; i < 20; ++i) {
        manager_->activate(i % 2 == 0 ? editor : terminal);
    }
    ASSERT_TRUE(eventually([&] {
        return onLoop([this] { return workspace_->frontApplication().bundleId; }) == "XTerm";
    }));
    // Leaves time for any report still queued, so the check catches a stale editor report arriving
    // after the final switch.
    std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(lastSeenIs("XTerm"));
}

// The entry appears after the workspace has started and nothing refreshes explicitly. Activating
// the terminal first makes the tool's activation a real change of front application.
TEST_F(X11WorkspaceTest, AnEntryInstalledWhileRunningNamesTheNextActivation) {
    Window tool = manager_->open({"newtool", "NewTool", "", "", getpid()});
    Window terminal = manager_->open({"xterm", "XTerm", "", "", getpid()});
    startWorkspace();
    folders_.writeEntry(folders_.home(), "com.example.NewTool.desktop",
                        "[Desktop Entry]\nType=Application\nName=New Tool\n"
                        "StartupWMClass=NewTool\nX-AppSignature=NwTl\n");
    manager_->activate(terminal);
    manager_->activate(tool);
    ASSERT_TRUE(eventually([&] { return lastSeenIs("com.example.NewTool"); }));
    EXPECT_EQ(seen().back().signature, plist::fourCCFromString("NwTl"));
}

// Of the six windows, only two applications may appear: the editor once despite its two windows,
// and the terminal. The windows with an ended owner, with no hints, or already closed add nothing.
TEST_F(X11WorkspaceTest, RunningApplicationsAreTheLiveOwnersOfManagedWindows) {
    manager_->open({"editor", "Editor", "org.example.Editor", "", getpid()});
    manager_->open({"editor", "Editor", "org.example.Editor", "", getpid()});
    manager_->open({"xterm", "XTerm", "", "", getpid()});
    manager_->open({"ghost", "Ghost", "", "", endedProcess()});
    manager_->open({"", "", "", "", getpid()});
    Window closed = manager_->open({"closed", "Closed", "", "", getpid()});
    manager_->close(closed);
    startWorkspace();

    auto running = onLoop([this] { return workspace_->runningApplications(); });
    std::vector<std::string> ids;
    for (const auto& application : running) {
        ids.push_back(application.bundleId);
        EXPECT_EQ(application.pid, getpid());
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"org.example.Editor", "XTerm"}));
}

// DISPLAY is removed only while the workspace is constructed, then restored. The executor is never
// started, and every call here is made on the test thread.
TEST(X11WorkspaceWithoutDisplay, SaysSoOnceAndFollowsNothing) {
    runloop::Executor executor;
    log::Capture capture;
    const char* old = std::getenv("DISPLAY");
    std::string saved = old != nullptr ? old : "";
    unsetenv("DISPLAY");
    X11Workspace workspace(executor);
    if (old != nullptr) {
        setenv("DISPLAY", saved.c_str(), 1);
    }
    EXPECT_FALSE(workspace.available());
    std::string lines = capture.all();
    std::string_view said =
        "no X display (DISPLAY is not set); workspace: the front application "
        "is not followed";
    auto first = lines.find(said);
    ASSERT_NE(first, std::string::npos);
    // Searching again from one past the first hit shows the message appears exactly once.
    EXPECT_EQ(lines.find(said, first + 1), std::string::npos) << "said once";
    EXPECT_EQ(workspace.frontApplication().bundleId, "");
    EXPECT_TRUE(workspace.runningApplications().empty());
}

}  // namespace
}  // namespace vnl::x11
