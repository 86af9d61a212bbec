// The suite's keys and front application on a private headless sway that
// stops reading for a while, is killed and started again, or answers late
// at the start: what DesktopBackends makes holds events back, counts what it
// must drop, finds the compositor again and follows it. On Debian 12's sway
// and, where its root is there, Debian 13's.

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>

#include "platform/desktop/DesktopBackends.h"
#include "platform/desktop/ReconnectingEventSink.h"
#include "platform/events/EventSink.h"
#include "platform/log/Log.h"
#include "platform/runloop/Executor.h"
#include "platform/workspace/Workspace.h"
#include "tests/fixtures/Eventually.h"
#include "tests/fixtures/RunOn.h"
#include "tests/fixtures/desktop/XdgDataFolders.h"
#include "tests/fixtures/servers/NewerDesktopRoot.h"
#include "tests/fixtures/wayland/RecorderWindowProcess.h"
#include "tests/fixtures/wayland/SwayServer.h"

namespace vnl::wayland {
namespace sway_comes_back_test {

using namespace std::chrono_literals;
using test::RecorderWindowProcess;

// Bounds of a run that went wrong; never reached when things work.
constexpr auto kPatience = 30s;
// What a user may wait, after the compositor is back, for the first key.
constexpr auto kKeysBackWithin = 15s;
constexpr int kBurstTaps = 300;
constexpr std::uint16_t kKeyA = 0x00;
constexpr std::uint16_t kKeyB = 0x0B;
constexpr std::uint16_t kKeyD = 0x02;
constexpr char kPlainA[] = "key press 65 0 a";
constexpr char kPlainB[] = "key press 66 0 b";
constexpr char kPlainD[] = "key press 68 0 d";
const std::string kEditor = "org.example.Editor";
const std::string kViewer = "org.example.Viewer";

// The suite's desktop as the driver has it: backends found from the
// session, their sink and workspace on one loop.
class SuiteDesktop {
  public:
    explicit SuiteDesktop(const test::SwayServer& sway) {
        loop_.start();
        test::runOn(loop_, [&] {
            backends_ = std::make_unique<desktop::DesktopBackends>(desktop::DesktopSession::find(
                {sway.waylandDisplay(), sway.xDisplay(), "", "sway", sway.swaySocket()}));
            sink_ = backends_->makeEventSink(loop_);
            workspace_ = backends_->makeWorkspace(loop_);
        });
    }
    ~SuiteDesktop() { close(); }

    void close() {
        if (backends_) {
            test::runOn(loop_, [&] {
                sink_.reset();
                workspace_.reset();
                backends_.reset();
            });
            loop_.stop();
            loop_.join();
        }
    }

    // What the sink has dropped so far.
    std::uint64_t dropped() {
        return test::runOn(
            loop_, [&] { return dynamic_cast<desktop::ReconnectingEventSink&>(*sink_).dropped(); });
    }

    void tap(std::uint16_t code, int times = 1) {
        test::runOn(loop_, [&] {
            for (int i = 0; i < times; ++i) {
                sink_->keyDown(code, 0);
                sink_->keyUp(code, 0);
            }
        });
    }
    // Whether the workspace tells the front application's window frames.
    bool toldFrames() {
        return test::eventually(
            [&] {
                auto frames = test::runOn(loop_, [&] { return workspace_->frontWindowFrames(); });
                return frames && !frames->empty();
            },
            kPatience);
    }
    bool frontIs(const std::string& bundleId) {
        return test::eventually(
            [&] {
                return test::runOn(loop_, [&] {
                           return workspace_->frontApplication();
                       }).bundleId == bundleId;
            },
            kPatience);
    }

  private:
    runloop::Executor loop_;
    std::unique_ptr<desktop::DesktopBackends> backends_;
    std::unique_ptr<events::EventSink> sink_;
    std::unique_ptr<workspace::Workspace> workspace_;
};

class SwayComesBack : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        const bool newer = GetParam();
        if (newer && !test::NewerDesktopRoot::find()) {
            GTEST_SKIP() << test::NewerDesktopRoot::whyMissing();
        }
        if (!test::SwayServer::available() ||
            (newer && !test::SwayServer::available(*test::NewerDesktopRoot::find()))) {
            GTEST_SKIP() << "sway is not installed";
        }
        for (const auto& [appId, name] : {std::pair{kEditor, "Editor"}, {kViewer, "Viewer"}}) {
            RecorderWindowProcess::writeDesktopEntry(folders_.home() / "applications", appId, name,
                                                     "");
        }
        sway_ = std::make_unique<test::SwayServer>(newer ? test::NewerDesktopRoot::find()
                                                         : std::nullopt);
        ASSERT_TRUE(sway_->ok()) << sway_->log();
    }

    std::unique_ptr<RecorderWindowProcess> window(const std::string& appId) {
        auto made = std::make_unique<RecorderWindowProcess>(
            RECORDER_WINDOW, sway_->clientsFolder(), appId, appId,
            RecorderWindowProcess::Platform::Wayland);
        // The recorder finds the compositor through WAYLAND_DISPLAY.
        made->until([](const std::string& line) { return line == "focus in"; }, kPatience);
        return made;
    }

    // Taps d until the window has one: the first keys of a new virtual
    // keyboard can be lost while the window takes the focus back.
    static bool typeUntilItArrives(SuiteDesktop& desktop, RecorderWindowProcess& window) {
        return test::eventually(
            [&] {
                desktop.tap(kKeyD);
                auto seen =
                    window.until([](const std::string& line) { return line == kPlainD; }, 200ms);
                return !seen.empty() && seen.back() == kPlainD;
            },
            kPatience);
    }

    test::XdgDataFolders folders_;
    std::unique_ptr<test::SwayServer> sway_;
};

// The count the drop lines give in all for the desktop's events.
std::uint64_t droppedInAll(const std::string& log) {
    static const std::regex kInAll(R"(events for the desktop: .*?(\d+) event\(s\) dropped in all)");
    static const std::regex kOnly(R"(events for the desktop: (\d+) event\(s\) dropped \()");
    std::smatch match;
    if (std::regex_search(log, match, kInAll) || std::regex_search(log, match, kOnly)) {
        return std::stoull(match[1]);
    }
    return 0;
}

TEST_P(SwayComesBack, ABurstIntoAStoppedSwayIsHeldCountedAndLosesNoConnection) {
    setenv("WAYLAND_DISPLAY", sway_->waylandDisplay().c_str(), 1);
    auto editor = window(kEditor);
    log::Capture log;
    SuiteDesktop desktop(*sway_);
    ASSERT_TRUE(typeUntilItArrives(desktop, *editor)) << log.all();
    editor->take();

    sway_->pause();
    desktop.tap(kKeyA, kBurstTaps);
    const std::uint64_t dropped = desktop.dropped();
    sway_->resume();
    // Every tap not dropped arrives, in order, then the next key too.
    const auto expected = kBurstTaps - static_cast<long>(dropped / 2);
    long arrived = 0;
    EXPECT_TRUE(test::eventually(
        [&] {
            arrived += std::ranges::count(editor->take(), std::string(kPlainA));
            return arrived >= expected;
        },
        kPatience))
        << arrived << " of " << expected << " taps arrived";
    desktop.tap(kKeyB);
    const auto after =
        editor->until([](const std::string& line) { return line == kPlainB; }, kPatience);
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.back(), kPlainB) << log.all();
    desktop.close();
    RecordProperty("taps_arrived", static_cast<int>(arrived));
    EXPECT_GT(dropped, 0u);
    EXPECT_EQ(arrived, expected) << "each tap not counted as dropped arrived";
    EXPECT_EQ(dropped % 2, 0u) << "taps are dropped whole";
    EXPECT_EQ(droppedInAll(log.all()), dropped) << "the log's total: " << log.all();
    EXPECT_FALSE(log.contains("the connection to the compositor")) << log.all();
}

TEST_P(SwayComesBack, ASwayKilledAndStartedAgainGetsKeysAndIsFollowedAgain) {
    setenv("WAYLAND_DISPLAY", sway_->waylandDisplay().c_str(), 1);
    auto editor = window(kEditor);
    log::Capture log;
    SuiteDesktop desktop(*sway_);
    ASSERT_TRUE(desktop.frontIs(kEditor)) << log.all();
    ASSERT_TRUE(typeUntilItArrives(desktop, *editor)) << log.all();

    const std::string socket = sway_->waylandDisplay();
    ASSERT_TRUE(sway_->restart()) << sway_->log();
    ASSERT_EQ(sway_->waylandDisplay(), socket);
    const auto back = std::chrono::steady_clock::now();
    auto viewer = window(kViewer);
    ASSERT_TRUE(typeUntilItArrives(desktop, *viewer)) << log.all();
    const auto took = std::chrono::steady_clock::now() - back;
    RecordProperty(
        "keys_back_ms",
        static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
    EXPECT_LT(took, kKeysBackWithin) << log.all();
    EXPECT_TRUE(desktop.frontIs(kViewer)) << log.all();
    EXPECT_TRUE(desktop.toldFrames()) << "sway's IPC, at the new sway's socket: " << log.all();

    const std::string all = log.all();
    for (const char* said :
         {"events: the connection to the compositor at",
          "workspace: the connection to the compositor at", "events: the desktop answered after",
          "workspace: the desktop answered after"}) {
        const auto at = all.find(said);
        EXPECT_NE(at, std::string::npos) << said << "\n" << all;
        EXPECT_EQ(all.find(said, at + 1), std::string::npos) << "said once: " << said << "\n"
                                                             << all;
    }
}

// A sway that answers nothing while the suite starts: XWayland serves
// meanwhile, and once sway answers its backend takes over, said in a line.
TEST_P(SwayComesBack, ASwaySlowAtTheStartIsAskedAgainAndTakesOverWhenItAnswers) {
    setenv("WAYLAND_DISPLAY", sway_->waylandDisplay().c_str(), 1);
    auto editor = window(kEditor);
    log::Capture log;
    sway_->pause();
    SuiteDesktop desktop(*sway_);
    EXPECT_TRUE(
        log.contains("until it answers, keys, clicks and scrolls from the surface reach "
                     "only X applications"))
        << log.all();
    sway_->resume();
    ASSERT_TRUE(test::eventually(
        [&] {
            return log.contains("events: the desktop answered after") &&
                   log.contains("keys and mouse go through the wlroots backend");
        },
        kPatience))
        << log.all();
    EXPECT_TRUE(typeUntilItArrives(desktop, *editor)) << log.all();
    EXPECT_TRUE(desktop.frontIs(kEditor)) << log.all();
}

INSTANTIATE_TEST_SUITE_P(Sways, SwayComesBack, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Debian13" : "Debian12";
                         });

}  // namespace sway_comes_back_test
}  // namespace vnl::wayland
