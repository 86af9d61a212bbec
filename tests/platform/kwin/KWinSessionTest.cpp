// The suite's events and front application on a private headless KWin, with
// Qt windows in front natively on Wayland and as X clients of XWayland. One
// KWin serves the whole program: the system's (Plasma 5), or with
// VNL_KWIN_OF_DEBIAN13 set the one of Debian 13's root (Plasma 6).

#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/desktop/DesktopBackends.h"
#include "platform/events/EventSink.h"
#include "platform/kwin/KWinFakeInputSink.h"
#include "platform/kwin/KWinWorkspace.h"
#include "platform/log/Log.h"
#include "platform/runloop/Executor.h"
#include "tests/fixtures/Eventually.h"
#include "tests/fixtures/RunOn.h"
#include "tests/fixtures/desktop/SinkOnLoop.h"
#include "tests/fixtures/desktop/XdgDataFolders.h"
#include "tests/fixtures/kwin/KWinServer.h"
#include "tests/fixtures/servers/ChildProcess.h"
#include "tests/fixtures/wayland/SilentCompositor.h"

namespace vnl::kwin {
namespace kwin_session_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Generous: a window's start and a switch on a loaded machine; never reached
// when things work.
constexpr auto kWindowLimit = 60s;
constexpr auto kSwitchLimit = vnl::test::kEventBound;
constexpr std::uint16_t kKeyA = 0x00;
constexpr std::uint16_t kKeyB = 0x0B;
constexpr std::uint16_t kKeySlash = 0x2C;
constexpr std::uint16_t kKeyBackslash = 0x2A;
constexpr std::uint16_t kKeyBracketLeft = 0x21;
constexpr std::uint16_t kKeySection = 0x0A;
constexpr std::uint16_t kKey1 = 0x12;
constexpr std::uint16_t kKey0 = 0x1D;
constexpr std::uint16_t kKeypad1 = 0x53;
constexpr std::uint16_t kKeypad9 = 0x5C;
// F13: KWin's default keymap gives its key another symbol.
constexpr std::uint16_t kKeyF13 = 0x69;
constexpr int kTaps = 100;
constexpr int kTapsThatMustArrive = 99;
// Far more than a socket's buffer holds.
constexpr int kTapsIntoAFullSocket = 50000;
// KWin of Plasma 5 sent the whole stacking order in one message, which
// outgrew its buffer past about 110 windows.
constexpr int kManyWindows = 300;
constexpr auto kManyWindowsLimit = 120s;
constexpr char kNewerKWin[] = "VNL_KWIN_OF_DEBIAN13";

enum class Platform { Wayland, X };

class TestWindow {
  public:
    TestWindow(const test::KWinServer& server, const std::string& id, Platform platform,
               const fs::path& folder, int extraWindows = 0)
        : out_(folder / (id + (platform == Platform::X ? ".x" : ".wayland") + ".lines")),
          errors_(folder / (id + (platform == Platform::X ? ".x" : ".wayland") + ".errors")) {
        // env takes its options before the assignments.
        std::vector<std::string> argv = {"/usr/bin/env", "-u", "WAYLAND_DISPLAY",
                                         "XDG_RUNTIME_DIR=" + server.runtimeDir().string()};
        if (platform == Platform::Wayland) {
            argv.insert(argv.end(),
                        {"QT_QPA_PLATFORM=wayland", "WAYLAND_DISPLAY=" + server.waylandSocket()});
        } else {
            argv.insert(argv.end(), {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + server.xDisplay()});
        }
        // The class an X window gets is what its entry's StartupWMClass says.
        std::string windowClass = id.substr(id.rfind('.') + 1);
        argv.insert(argv.end(), {VNL_KWIN_TEST_WINDOW, "--id", id, "--class", windowClass, "--out",
                                 out_.string(), "--extra", std::to_string(extraWindows)});
        process_ = std::make_unique<test::ChildProcess>(argv, std::vector<int>{}, errors_.string());
    }

    pid_t pid() const { return process_->pid(); }

    std::vector<std::string> lines() const {
        std::vector<std::string> lines;
        std::ifstream in(out_);
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }
    std::string text() const {
        std::string text;
        for (const std::string& line : lines()) {
            text += line + "\n";
        }
        return text;
    }
    long count(const std::string& line) const { return std::ranges::count(lines(), line); }
    // The key lines after the first `skip` lines.
    std::vector<std::string> keysAfter(std::size_t skip) const {
        std::vector<std::string> keys;
        const auto all = lines();
        for (std::size_t i = skip; i < all.size(); ++i) {
            if (all[i].starts_with("key ")) {
                keys.push_back(all[i]);
            }
        }
        return keys;
    }
    bool waitFor(const std::string& line, std::chrono::milliseconds limit = kWindowLimit) const {
        return test::eventually([&] { return count(line) > 0; }, limit);
    }

    // What the window wrote on its standard error, for a failing test.
    std::string errors() const {
        std::ifstream in(errors_);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

  private:
    fs::path out_;
    fs::path errors_;
    // `env` execs the window, so its pid is the window's.
    std::unique_ptr<test::ChildProcess> process_;
};

// What the workspace said, read on its loop.
struct Fronts {
    std::mutex mutex;
    std::vector<workspace::AppIdentity> seen;

    bool reached(const std::string& bundleId, pid_t pid) {
        return test::eventually(
            [&] {
                std::lock_guard lock(mutex);
                return !seen.empty() && seen.back().bundleId == bundleId && seen.back().pid == pid;
            },
            kSwitchLimit);
    }
    // For a failing test: every front seen, in order.
    std::string told() {
        std::lock_guard lock(mutex);
        std::string text;
        for (const workspace::AppIdentity& identity : seen) {
            text += identity.bundleId + " (pid " + std::to_string(identity.pid) + ") ";
        }
        return text;
    }
};

class KWinSession : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (!test::KWinServer::available()) {
            return;
        }
        folders_ = std::make_unique<test::XdgDataFolders>();
        for (auto [id, signature] :
             {std::pair{"org.vnl.WindowA", "WinA"}, std::pair{"org.vnl.WindowB", "WinB"},
              std::pair{"org.vnl.WindowC", "WinC"}}) {
            folders_->writeEntry(folders_->system(), std::string(id) + ".desktop",
                                 std::string("[Desktop Entry]\nType=Application\nName=") + id +
                                     "\nExec=true\nX-AppSignature=" + signature +
                                     "\nStartupWMClass=" + std::string(id).substr(8) + "\n");
        }
        const std::vector<fs::path> granted = {fs::read_symlink("/proc/self/exe"),
                                               VNL_KWIN_KEY_HOLDER};
        if (std::getenv(kNewerKWin) == nullptr) {
            server_ = std::make_unique<test::KWinServer>(granted);
            return;
        }
        auto root = test::NewerDesktopRoot::find();
        if (!root || !test::KWinServer::available(*root)) {
            whyNoServer_ = root ? "Debian 13's root has no KWin" : test::NewerDesktopRoot::whyMissing();
            return;
        }
        server_ = std::make_unique<test::KWinServer>(granted, root);
    }
    static void TearDownTestSuite() {
        server_.reset();
        folders_.reset();
    }

    void SetUp() override {
        if (!server_) {
            GTEST_SKIP() << whyNoServer_;
        }
        ASSERT_FALSE(server_->waylandSocket().empty()) << "KWin did not start:\n" << server_->log();
        folder_ = fs::temp_directory_path() /
                  ("vnl-kwin-windows-" + std::to_string(getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder_);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    std::unique_ptr<TestWindow> window(const std::string& id, Platform platform,
                                       int extraWindows = 0) {
        auto made = std::make_unique<TestWindow>(*server_, id, platform, folder_, extraWindows);
        // KWin gives a new window the focus once it is mapped: waiting for it
        // keeps a late mapping from taking the focus from a later switch.
        EXPECT_TRUE(made->waitFor("focus")) << id << " did not come up:\n"
                                            << made->errors() << server_->log();
        return made;
    }

    // The sink as the suite drives it: held back and reconnected on a loop.
    std::unique_ptr<test::SinkOnLoop> sink() {
        std::string reason;
        const std::string socket = server_->waylandSocket();
        auto sink = test::SinkOnLoop::open(
            [socket](runloop::Executor& loop, std::string& whyNot) {
                return KWinFakeInputSink::open(socket, loop, whyNot);
            },
            reason);
        EXPECT_TRUE(sink) << reason;
        return sink;
    }

    // Follows the workspace on the loop, as the driver does.
    std::unique_ptr<KWinWorkspace> follow(runloop::Executor& loop, Fronts& fronts);

    static inline std::unique_ptr<test::XdgDataFolders> folders_;
    static inline std::unique_ptr<test::KWinServer> server_;
    static inline std::string whyNoServer_ = "KWin, XWayland or dbus-daemon is not installed";
    fs::path folder_;
};


std::unique_ptr<KWinWorkspace> KWinSession::follow(runloop::Executor& loop, Fronts& fronts) {
    std::string reason;
    auto followed = test::runOn(loop, [&] {
        auto opened = KWinWorkspace::open(server_->waylandSocket(), loop, reason);
        if (opened) {
            opened->setFrontAppHandler([&](const workspace::AppIdentity& identity) {
                std::lock_guard lock(fronts.mutex);
                fronts.seen.push_back(identity);
            });
        }
        return opened;
    });
    EXPECT_TRUE(followed) << reason;
    return followed;
}

TEST_F(KWinSession, ShiftedKeysReachANativeWindowInFrontAndNothingStaysDown) {
    auto a = window("org.vnl.WindowA", Platform::Wayland);
    ASSERT_TRUE(server_->activate(a->pid()));
    ASSERT_TRUE(a->waitFor("focus")) << server_->log();
    auto events = sink();
    ASSERT_TRUE(events);
    for (int i = 0; i < kTaps; ++i) {
        events->keyDown(kKeyA, events::kShiftFlag);
        events->keyUp(kKeyA, events::kShiftFlag);
    }
    // A plain key after them: Shift must be up again.
    events->keyDown(kKeyB, 0);
    events->keyUp(kKeyB, 0);
    ASSERT_TRUE(a->waitFor("key b plain")) << server_->log();
    RecordProperty("shifted_taps_arrived", static_cast<int>(a->count("key A shift")));
    EXPECT_GE(a->count("key A shift"), kTapsThatMustArrive);
    EXPECT_EQ(a->count("key a plain"), 0);
    EXPECT_EQ(a->count("key B shift"), 0);
}

TEST_F(KWinSession, AKeyHeldAcrossAnotherKeepsItsModifierUntilItsRelease) {
    auto a = window("org.vnl.WindowA", Platform::Wayland);
    ASSERT_TRUE(server_->activate(a->pid()));
    ASSERT_TRUE(a->waitFor("focus")) << server_->log();
    auto events = sink();
    ASSERT_TRUE(events);
    events->keyDown(kKeyA, events::kShiftFlag);
    events->keyDown(kKeyB, 0);  // typed while Shift is held, as on a keyboard
    events->keyUp(kKeyB, 0);
    events->keyUp(kKeyA, events::kShiftFlag);
    // Destroying the sink with a key down releases it.
    events->keyDown(kKeyB, events::kShiftFlag);
    events.reset();
    auto after = sink();
    after->keyDown(kKeyA, 0);
    after->keyUp(kKeyA, 0);
    ASSERT_TRUE(a->waitFor("key a plain")) << a->text();
    std::vector<std::string> keys;
    for (const std::string& line : a->lines()) {
        if (line.starts_with("key ")) {
            keys.push_back(line);
        }
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"key A shift", "key B shift", "key B shift",
                                              "key a plain"}));
}

TEST_F(KWinSession, AKeyTheKeymapLacksIsSaidOnceAndTheOthersStillArrive) {
    auto a = window("org.vnl.WindowA", Platform::Wayland);
    ASSERT_TRUE(server_->activate(a->pid()));
    ASSERT_TRUE(a->waitFor("focus")) << server_->log();
    log::Capture capture;
    auto events = sink();
    ASSERT_TRUE(events);
    for (int i = 0; i < 2; ++i) {
        events->keyDown(kKeyF13, events::kShiftFlag);
        events->keyUp(kKeyF13, events::kShiftFlag);
    }
    events->keyDown(kKeyB, 0);
    events->keyUp(kKeyB, 0);
    ASSERT_TRUE(a->waitFor("key b plain")) << a->text();
    const std::string said = "key code 0x69 has no key in KWin's keymap";
    const std::string all = capture.all();
    EXPECT_NE(all.find(said), std::string::npos) << all;
    EXPECT_EQ(all.find(said), all.rfind(said)) << all;
}

// Every stored key types its own symbol whatever KWin's layout: through the
// Shift or AltGr level that holds it, and the keypad's digits through Num
// Lock, which is off here.
TEST_F(KWinSession, StoredKeysTypeTheirSymbolsWhateverTheLayout) {
    auto a = window("org.vnl.WindowA", Platform::Wayland);
    ASSERT_TRUE(server_->activate(a->pid()));
    ASSERT_TRUE(a->waitFor("focus")) << server_->log();
    struct Case {
        const char* layout;
        std::vector<std::uint16_t> keys;
        std::vector<std::string> typed;
    };
    const Case cases[] = {
        {"de",
         {kKeySlash, kKeyBackslash, kKeyBracketLeft, kKeySection, kKeypad1},
         {"key / shift", "key \\ plain", "key [ plain", "key § shift", "key 1 plain"}},
        {"fr", {kKey1, kKey0, kKeypad9}, {"key 1 shift", "key 0 shift", "key 9 plain"}},
        // Last, so that the other tests find KWin as it was.
        {"us", {kKeySlash, kKeypad1}, {"key / plain", "key 1 plain"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        ASSERT_TRUE(server_->setLayout(c.layout)) << server_->log();
        auto events = sink();
        ASSERT_TRUE(events);
        const std::size_t before = a->lines().size();
        for (std::uint16_t key : c.keys) {
            events->keyDown(key, 0);
            events->keyUp(key, 0);
        }
        // b is b on every layout here: the end of what came.
        events->keyDown(kKeyB, 0);
        events->keyUp(kKeyB, 0);
        ASSERT_TRUE(test::eventually(
            [&] {
                auto keys = a->keysAfter(before);
                return !keys.empty() && keys.back() == "key b plain";
            },
            kSwitchLimit))
            << a->text();
        auto typed = a->keysAfter(before);
        typed.pop_back();
        EXPECT_EQ(typed, c.typed);
    }
}

// KWin of Plasma 5 keeps the keys of a client that ended holding them down
// for the whole session (Plasma 6 lets them go itself): the next sink lets
// them go.
TEST_F(KWinSession, KeysAKilledProgramHeldDownAreLetGoByTheNextSink) {
    auto a = window("org.vnl.WindowA", Platform::Wayland);
    ASSERT_TRUE(server_->activate(a->pid()));
    ASSERT_TRUE(a->waitFor("focus")) << server_->log();
    {
        test::ChildProcess holder(
            {"/usr/bin/env", "WAYLAND_DISPLAY=" + server_->waylandSocket(), VNL_KWIN_KEY_HOLDER},
            {STDOUT_FILENO});
        ASSERT_EQ(holder.readLine(STDOUT_FILENO, kWindowLimit), "held");
        // Control and Shift with A.
        ASSERT_TRUE(a->waitFor("key \x01 shift")) << a->text();
        kill(holder.pid(), SIGKILL);
        holder.join();
    }
    const std::size_t before = a->lines().size();
    auto events = sink();
    ASSERT_TRUE(events);
    events->keyDown(kKeyB, 0);
    events->keyUp(kKeyB, 0);
    // The window repeats the held key until it is let go.
    const std::string held = "key \x01 shift";
    std::vector<std::string> typed;
    ASSERT_TRUE(test::eventually(
        [&] {
            typed = a->keysAfter(before);
            std::erase(typed, held);
            return !typed.empty();
        },
        kSwitchLimit))
        << a->text();
    EXPECT_EQ(typed, std::vector<std::string>{"key b plain"});
}

// Sends never wait for a compositor that reads nothing: what the socket
// cannot take waits, bounded; presses past the bound are dropped whole and
// counted, releases kept, so that once KWin reads again nothing is left
// down and every tap either arrived or was counted.
TEST_F(KWinSession, AKWinThatReadsNothingHoldsNoSendAndLeavesNoKeyDown) {
    auto a = window("org.vnl.WindowA", Platform::Wayland);
    ASSERT_TRUE(server_->activate(a->pid()));
    ASSERT_TRUE(a->waitFor("focus")) << server_->log();
    log::Capture capture;
    auto events = sink();
    ASSERT_TRUE(events);
    server_->pause();
    events->run([](events::EventSink& sink) {
        for (int i = 0; i < kTapsIntoAFullSocket; ++i) {
            sink.keyDown(kKeyA, events::kShiftFlag);
            sink.keyUp(kKeyA, events::kShiftFlag);
        }
    });
    const std::uint64_t dropped = events->dropped();
    server_->resume();
    // Every tap not dropped arrives, then a plain key: Shift is up again.
    const long expected = kTapsIntoAFullSocket - static_cast<long>(dropped / 2);
    EXPECT_TRUE(test::eventually([&] { return a->count("key A shift") >= expected; }, kSwitchLimit))
        << a->count("key A shift") << " of " << expected;
    events->keyDown(kKeyB, 0);
    events->keyUp(kKeyB, 0);
    ASSERT_TRUE(a->waitFor("key b plain")) << capture.all();
    EXPECT_EQ(a->lines().back(), "key b plain");
    RecordProperty("shifted_taps_arrived", static_cast<int>(a->count("key A shift")));
    EXPECT_GT(dropped, 0u);
    EXPECT_EQ(a->count("key A shift"), expected)
        << "a tap either arrives or is counted, press and release";
    EXPECT_TRUE(capture.contains("events for the desktop:")) << capture.all();
}

TEST_F(KWinSession, TheFrontApplicationFollowsNativeAndXWindows) {
    runloop::Executor loop;
    loop.start();
    Fronts fronts;
    std::string reason;
    auto followed = test::runOn(loop, [&] {
        auto opened = KWinWorkspace::open(server_->waylandSocket(), loop, reason);
        if (opened) {
            opened->setFrontAppHandler([&](const workspace::AppIdentity& identity) {
                std::lock_guard lock(fronts.mutex);
                fronts.seen.push_back(identity);
            });
        }
        return opened;
    });
    ASSERT_TRUE(followed) << reason;

    auto a = window("org.vnl.WindowA", Platform::Wayland);
    auto b = window("org.vnl.WindowB", Platform::Wayland);
    auto c = window("org.vnl.WindowC", Platform::X);
    auto aOnX = window("org.vnl.WindowA", Platform::X);
    struct Step {
        const TestWindow* window;
        const char* bundleId;
    };
    const Step steps[] = {
        {a.get(), "org.vnl.WindowA"},     // native
        {c.get(), "org.vnl.WindowC"},     // native to X
        {a.get(), "org.vnl.WindowA"},     // X to native
        {b.get(), "org.vnl.WindowB"},     // native to native
        {aOnX.get(), "org.vnl.WindowA"},  // the X window of a native application
    };
    for (const Step& step : steps) {
        ASSERT_TRUE(server_->activate(step.window->pid()));
        EXPECT_TRUE(fronts.reached(step.bundleId, step.window->pid()))
            << step.bundleId << " pid " << step.window->pid() << "; seen: " << fronts.told();
    }
    auto front = test::runOn(loop, [&] { return followed->frontApplication(); });
    EXPECT_EQ(plist::fourCCToString(front.signature), "WinA");

    auto running = test::runOn(loop, [&] { return followed->runningApplications(); });
    for (const TestWindow* expected : {a.get(), b.get(), c.get(), aOnX.get()}) {
        EXPECT_TRUE(std::ranges::any_of(running, [&](const workspace::AppIdentity& app) {
            return app.pid == expected->pid();
        })) << expected->pid();
    }
    test::runOn(loop, [&] {
        followed.reset();
        return 0;
    });
}

// KWin tells of a new window, and of its state only once asked: asked in
// time, a new X window's application is in front with nothing else going on
// in KWin.
TEST_F(KWinSession, ANewXWindowsApplicationIsInFrontAtOnce) {
    runloop::Executor loop;
    loop.start();
    Fronts fronts;
    auto followed = follow(loop, fronts);
    ASSERT_TRUE(followed);
    auto a = window("org.vnl.WindowA", Platform::Wayland);
    ASSERT_TRUE(server_->activate(a->pid()));
    ASSERT_TRUE(fronts.reached("org.vnl.WindowA", a->pid())) << fronts.told();
    auto c = window("org.vnl.WindowC", Platform::X);
    EXPECT_TRUE(fronts.reached("org.vnl.WindowC", c->pid())) << fronts.told();
    test::runOn(loop, [&] {
        followed.reset();
        return 0;
    });
}

// Past about 110 windows KWin of Plasma 5 could not send the stacking order,
// and the list went silent.
TEST_F(KWinSession, TheFrontApplicationFollowsSwitchesAmongManyWindows) {
    // So many windows come too fast for KWin to give each the focus.
    TestWindow many(*server_, "org.vnl.WindowC", Platform::Wayland, folder_, kManyWindows);
    std::optional<int> count;
    ASSERT_TRUE(test::eventually(
        [&] {
            count = server_->windowCount();
            return count && *count > kManyWindows;
        },
        kManyWindowsLimit))
        << "KWin has " << count.value_or(-1) << " windows";
    runloop::Executor loop;
    loop.start();
    Fronts fronts;
    auto followed = follow(loop, fronts);
    ASSERT_TRUE(followed);
    auto a = window("org.vnl.WindowA", Platform::Wayland);
    auto b = window("org.vnl.WindowB", Platform::Wayland);
    for (const TestWindow* front : {a.get(), b.get(), a.get()}) {
        ASSERT_TRUE(server_->activate(front->pid()));
        EXPECT_TRUE(fronts.reached(front == a.get() ? "org.vnl.WindowA" : "org.vnl.WindowB",
                                   front->pid()))
            << fronts.told();
    }
    test::runOn(loop, [&] {
        followed.reset();
        return 0;
    });
}

TEST_F(KWinSession, AClickAtTheFrontWindowsFrameReachesIt) {
    runloop::Executor loop;
    loop.start();
    std::string reason;
    auto followed = test::runOn(
        loop, [&] { return KWinWorkspace::open(server_->waylandSocket(), loop, reason); });
    ASSERT_TRUE(followed) << reason;
    auto b = window("org.vnl.WindowB", Platform::Wayland);
    ASSERT_TRUE(server_->activate(b->pid()));
    std::optional<workspace::WindowFrame> frame;
    std::string seen;
    ASSERT_TRUE(test::eventually(
        [&] {
            auto now = test::runOn(loop, [&] {
                return std::pair(followed->frontApplication(), followed->frontWindowFrames());
            });
            frame.reset();
            if (now.second && !now.second->empty()) {
                frame = now.second->front();
            }
            seen = now.first.bundleId + " pid " + std::to_string(now.first.pid) + " frame " +
                   (frame ? std::to_string(frame->width) + "x" + std::to_string(frame->height)
                          : "none");
            return now.first.pid == b->pid() && frame && frame->width >= 400 &&
                   frame->title == "org.vnl.WindowB";
        },
        kSwitchLimit))
        << "in front: " << seen << "; wanted pid " << b->pid();
    auto events = sink();
    ASSERT_TRUE(events);
    events::Point center{frame->x + frame->width / 2.0, frame->y + frame->height / 2.0};
    events->mouseDown(center, 0);
    events->mouseUp(center, 0);
    EXPECT_TRUE(b->waitFor("focus") && test::eventually(
                                           [&] {
                                               return std::ranges::any_of(
                                                   b->lines(), [](const std::string& line) {
                                                       return line.starts_with("click ");
                                                   });
                                           },
                                           kSwitchLimit))
        << server_->log();

    // A click where the pointer stands, reached by a move by an offset,
    // lands where the click at the point did.
    auto clicks = [&] {
        std::vector<std::string> seen;
        std::ranges::copy_if(b->lines(), std::back_inserter(seen),
                             [](const std::string& line) { return line.starts_with("click "); });
        return seen;
    };
    events->mouseMove({center.x - 30, center.y + 20}, 0);
    events->mouseMoveBy(30, -20, 0);
    events->mouseDownHere(0);
    events->mouseUpHere(0);
    EXPECT_TRUE(test::eventually([&] { return clicks().size() >= 2; }, kSwitchLimit));
    const auto both = clicks();
    ASSERT_GE(both.size(), 2u);
    EXPECT_EQ(both[1], both[0]);
    test::runOn(loop, [&] {
        followed.reset();
        return 0;
    });
}

// Runs the probe as a program KWin has granted nothing and returns its output.
std::string probeOutput(const std::string& socket) {
    std::string command = "WAYLAND_DISPLAY='" + socket + "' '" VNL_KWIN_GRANT_PROBE "' 2>/dev/null";
    std::unique_ptr<FILE, decltype(&pclose)> pipe(popen(command.c_str(), "r"), pclose);
    std::string output;
    char buffer[512];
    while (pipe && fgets(buffer, sizeof buffer, pipe.get()) != nullptr) {
        output += buffer;
    }
    return output;
}

TEST_F(KWinSession, AProgramWithoutTheGrantIsRefusedAndToldHowToSetItUp) {
    std::string output = probeOutput(server_->waylandSocket());
    for (const char* what :
         {"events: keys, clicks and scrolls from the surface reach no window: KWin offers "
          "org_kde_kwin_fake_input only",
          "workspace: the keyset cannot follow the application in front: KWin offers "
          "org_kde_plasma_window_management only"}) {
        EXPECT_NE(output.find(what), std::string::npos) << output;
    }
    EXPECT_NE(output.find(fs::canonical(VNL_KWIN_GRANT_PROBE).string()), std::string::npos)
        << output;
    EXPECT_NE(output.find("X-KDE-Wayland-Interfaces"), std::string::npos) << output;
}

// Neither waits longer than its bound for a compositor that is gone or hangs,
// and each says which.
TEST_F(KWinSession, NoCompositorOrASilentOneIsSaid) {
    test::SilentCompositor silent;
    const std::pair<std::string, const char*> cases[] = {
        {(folder_ / "none").string(), "no compositor accepts a connection"},
        {silent.path(), "did not list its globals"},
    };
    runloop::Executor loop;
    for (const auto& [socket, said] : cases) {
        std::string reason;
        EXPECT_FALSE(KWinFakeInputSink::open(socket, loop, reason));
        EXPECT_NE(reason.find(said), std::string::npos) << reason;
        reason.clear();
        EXPECT_FALSE(KWinWorkspace::open(socket, loop, reason));
        EXPECT_NE(reason.find(said), std::string::npos) << reason;
    }
}

// KWin killed and started again on its socket: the suite's sink and
// workspace, made as the driver makes them, find it again with one line
// each, and keys reach a window of the new KWin within what a user waits.
// Last: the KWin of the tests before it goes.
TEST_F(KWinSession, AKWinKilledAndStartedAgainGetsKeysAndIsFollowedAgain) {
    constexpr auto kKeysBackWithin = 15s;
    runloop::Executor loop;
    loop.start();
    log::Capture capture;
    Fronts fronts;
    std::unique_ptr<desktop::DesktopBackends> backends;
    std::unique_ptr<events::EventSink> events;
    std::unique_ptr<workspace::Workspace> followed;
    test::runOn(loop, [&] {
        backends = std::make_unique<desktop::DesktopBackends>(desktop::DesktopSession::find(
            {server_->waylandSocket(), server_->xDisplay(), "", "KDE", ""}));
        events = backends->makeEventSink(loop);
        followed = backends->makeWorkspace(loop);
        followed->setFrontAppHandler([&](const workspace::AppIdentity& identity) {
            std::lock_guard lock(fronts.mutex);
            fronts.seen.push_back(identity);
        });
    });
    auto typeUntilItArrives = [&](const TestWindow& window) {
        return test::eventually(
            [&] {
                test::runOn(loop, [&] {
                    events->keyDown(kKeyB, 0);
                    events->keyUp(kKeyB, 0);
                });
                return window.waitFor("key b plain", 200ms);
            },
            kSwitchLimit);
    };
    auto a = window("org.vnl.WindowA", Platform::Wayland);
    ASSERT_TRUE(server_->activate(a->pid()));
    ASSERT_TRUE(typeUntilItArrives(*a)) << capture.all();

    const std::string socket = server_->waylandSocket();
    ASSERT_TRUE(server_->restart()) << server_->log();
    ASSERT_EQ(server_->waylandSocket(), socket);
    const auto back = std::chrono::steady_clock::now();
    auto b = window("org.vnl.WindowB", Platform::Wayland);
    ASSERT_TRUE(server_->activate(b->pid()));
    ASSERT_TRUE(typeUntilItArrives(*b)) << capture.all();
    const auto took = std::chrono::steady_clock::now() - back;
    RecordProperty(
        "keys_back_ms",
        static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
    EXPECT_LT(took, kKeysBackWithin) << capture.all();
    EXPECT_TRUE(fronts.reached("org.vnl.WindowB", b->pid())) << fronts.told();
    const std::string all = capture.all();
    for (const char* said :
         {"events: the connection to KWin", "workspace: the connection to KWin",
          "events: the desktop answered after", "workspace: the desktop answered after"}) {
        const auto at = all.find(said);
        EXPECT_NE(at, std::string::npos) << said << "\n" << all;
        EXPECT_EQ(all.find(said, at + 1), std::string::npos) << "said once: " << said;
    }
    test::runOn(loop, [&] {
        events.reset();
        followed.reset();
        backends.reset();
    });
}

}  // namespace kwin_session_test
}  // namespace vnl::kwin
