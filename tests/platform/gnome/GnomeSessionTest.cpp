// The GNOME backend against a real, headless GNOME Shell with our extension
// installed by the suite's installer (the system's shell, or Debian 13's as
// CTest chooses): keys and clicks typed into a native Wayland window and an X
// client through mutter's RemoteDesktop interface, the front application
// followed through the extension as windows of both kinds take the focus, the
// extension answering only the suite's programs and believed only from GNOME
// Shell, and the extension turned off by the user running again after the
// installer and a new login.

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/desktop/DesktopBackends.h"
#include "platform/gnome/GnomeShellWorkspace.h"
#include "platform/gnome/MutterRemoteDesktopSink.h"
#include "platform/gnome/ShellExtension.h"
#include "platform/gnome/ShellExtensionSwitch.h"
#include "platform/gnome/ShellWindowReader.h"
#include "platform/log/Log.h"
#include "platform/runloop/Executor.h"
#include "tests/fixtures/Eventually.h"
#include "tests/fixtures/RunOn.h"
#include "tests/fixtures/ScopedEnv.h"
#include "tests/fixtures/desktop/SinkOnLoop.h"
#include "tests/fixtures/gnome/GnomeShellSession.h"
#include "tests/fixtures/wayland/RecorderWindowProcess.h"

namespace vnl::gnome {
namespace gnome_session_test {

namespace fs = std::filesystem;
using test::ChildProcess;
using test::GnomeShellSession;

constexpr std::uint16_t kKeyA = 0x00;
constexpr std::uint16_t kKeyQ = 0x0C;
constexpr std::uint16_t kKeyTab = 0x30;
constexpr std::uint16_t kKeyOption = 0x3A;
constexpr int kTaps = 100;
constexpr const char* kRecorderId = "com.varnel.TestRecorder";
constexpr const char* kRecorderName = "TestRecorder";
constexpr const char* kOtherId = "com.varnel.OtherRecorder";
constexpr const char* kOtherName = "OtherRecorder";
constexpr const char* kShiftModifier = "2000000";
constexpr uid_t kShellUid = 65534;
// Only bounds a run that went wrong; a healthy one never waits this long.
constexpr std::chrono::milliseconds kEventLimit{60'000};
constexpr std::chrono::milliseconds kQuietLimit{10'000};
constexpr std::chrono::milliseconds kPollInterval{20};
// How long a move waits for the window to say the pointer came in before
// the pointer is moved again.
constexpr std::chrono::milliseconds kPointerStep{500};
// Lines read while looking for one, as a key that stays down repeats for ever.
constexpr int kMaxLines = 1000;

GnomeShellSession* session = nullptr;
std::string whyNoSession;

std::string readText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A recorder window (see RecorderWindow.h) as the GNOME tests use it.
class Recorder {
  public:
    enum class Kind { Native, X };

    Recorder(Kind kind, const std::string& name, const std::string& appId)
        : window_(VNL_RECORDER_WINDOW, ownFolder(), name, appId,
                  kind == Kind::Native ? test::RecorderWindowProcess::Platform::Wayland
                                       : test::RecorderWindowProcess::Platform::X11) {}

    // The next line it reports; empty when none came within `limit`.
    std::string next(std::chrono::milliseconds limit = kEventLimit) {
        auto lines = window_.until([](const std::string&) { return true; }, limit);
        return lines.empty() ? std::string() : lines.back();
    }

    bool waitFor(const std::string& wanted, std::chrono::milliseconds limit = kEventLimit) {
        auto lines =
            window_.until([&](const std::string& line) { return line == wanted; }, limit);
        return !lines.empty() && lines.back() == wanted;
    }

    pid_t pid() const { return window_.pid(); }

    // Where every recorder's folder is.
    static fs::path reportFolder() {
        static const fs::path folder = [] {
            std::string pattern = (fs::temp_directory_path() / "vnl-recorders-XXXXXX").string();
            if (mkdtemp(pattern.data()) == nullptr) {
                return fs::path("/tmp");
            }
            [[maybe_unused]] int r = ::chown(pattern.c_str(), kShellUid, kShellUid);
            return fs::path(pattern);
        }();
        return folder;
    }

  private:
    // A folder of its own, so that no window reads another's lines, which the
    // X windows, running as XWayland's uid, can write to.
    static fs::path ownFolder() {
        static int made = 0;
        const fs::path folder = reportFolder() / std::to_string(++made);
        fs::create_directories(folder);
        [[maybe_unused]] int r = ::chown(folder.c_str(), kShellUid, kShellUid);
        return folder;
    }

    test::RecorderWindowProcess window_;
};

// A key press line's text and modifiers: "key press 65 2000000 A".
struct Press {
    std::string modifiers;
    std::string text;
};

std::optional<Press> pressOf(const std::string& line) {
    std::istringstream words(line);
    std::string key, press, code;
    Press result;
    if (!(words >> key >> press >> code >> result.modifiers >> result.text) || key != "key" ||
        press != "press") {
        return std::nullopt;
    }
    return result;
}

// Front application changes, as the workspace's handler hears them.
class FrontChanges {
  public:
    void add(const workspace::AppIdentity& identity) {
        std::lock_guard lock(mutex_);
        seen_.push_back(identity);
        pids_.push_back(identity.pid);
        changed_.notify_all();
    }

    // Waits for the front to become that application in that process.
    bool waitFor(const std::string& bundleId, pid_t pid) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kEventLimit, [&] {
            for (; !seen_.empty(); seen_.pop_front()) {
                told_ += " " + seen_.front().bundleId + "/" + std::to_string(seen_.front().pid);
                if (seen_.front().bundleId == bundleId && seen_.front().pid == pid) {
                    return true;
                }
            }
            return false;
        });
    }

    // Every change heard so far, for a failing test to show.
    std::string told() {
        std::lock_guard lock(mutex_);
        return told_;
    }

    // Whether any change named that process, waited for or not.
    bool heard(pid_t pid) {
        std::lock_guard lock(mutex_);
        return std::ranges::count(pids_, pid) > 0;
    }

  private:
    std::string told_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<workspace::AppIdentity> seen_;
    std::vector<pid_t> pids_;
};

// A workspace on a loop of its own, its changes heard.
class Following {
  public:
    Following() {
        loop_.start();
        test::runOn(loop_, [this] {
            workspace_ = GnomeShellWorkspace::open(loop_, session->busAddress(), reason_);
            if (workspace_) {
                workspace_->setFrontAppHandler(
                    [this](const workspace::AppIdentity& identity) { changes.add(identity); });
            }
            return 0;
        });
    }
    ~Following() {
        test::runOn(loop_, [this] {
            workspace_.reset();
            return 0;
        });
    }
    Following(const Following&) = delete;
    Following& operator=(const Following&) = delete;

    bool ready() const { return workspace_ != nullptr; }
    const std::string& reason() const { return reason_; }

    FrontChanges changes;

  private:
    runloop::Executor loop_;
    std::unique_ptr<GnomeShellWorkspace> workspace_;
    std::string reason_;
};

constexpr pid_t kImpostorPid = 1;

// Says, as the extension would, that a window of another application is in
// front. The bus has passed it on once it has answered a question asked
// after it.
void sendImpostor(BusConnection& stranger) {
    sd_bus_message* signal = nullptr;
    ASSERT_GE(sd_bus_message_new_signal(stranger.bus(), &signal, shell_extension::kObjectPath,
                                        shell_extension::kInterface,
                                        shell_extension::kFrontWindowChanged),
              0);
    BusMessage owned(signal);
    sd_bus_message_append(signal, "a{sv}", 2, "wm-class", "s", "org.example.Impostor", "pid", "i",
                          kImpostorPid);
    ASSERT_GE(sd_bus_send(stranger.bus(), signal, nullptr), 0);
    std::string error;
    ASSERT_NE(stranger.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                            "GetId", kEventLimit, nullptr, error),
              nullptr)
        << error;
}

int onFrontHeard(sd_bus_message* message, void* heard, sd_bus_error*) {
    if (auto window = ShellWindowReader::readWindow(message)) {
        static_cast<std::vector<pid_t>*>(heard)->push_back(window->hints.pid);
    }
    return 0;
}

// The processes of every front window notice the connection receives.
BusSlot listen(BusConnection& bus, std::vector<pid_t>& heard) {
    sd_bus_slot* slot = nullptr;
    sd_bus_match_signal(bus.bus(), &slot, nullptr, shell_extension::kObjectPath,
                        shell_extension::kInterface, shell_extension::kFrontWindowChanged,
                        onFrontHeard, &heard);
    return BusSlot(slot);
}

std::string ownerOfTheName(BusConnection& bus) {
    std::string error;
    auto reply = bus.call(
        "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetNameOwner",
        kEventLimit,
        [](sd_bus_message* m) { return sd_bus_message_append(m, "s", shell_extension::kBusName); },
        error);
    const char* owner = nullptr;
    return reply && sd_bus_message_read(reply.get(), "s", &owner) >= 0 ? owner : "";
}

int countCalls(sd_bus_message* message, void* count, sd_bus_error*) {
    if (sd_bus_message_is_method_call(message, nullptr, nullptr) > 0) {
        ++*static_cast<int*>(count);
    }
    return 0;
}

class GnomeSessionTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        auto choice = GnomeShellSession::chosen();
        if (!choice.skip.empty()) {
            whyNoSession = choice.skip;
            return;
        }
        session = new GnomeShellSession({}, std::move(choice.root));
        // One entry: a native and an X window of the recorder are one application.
        test::RecorderWindowProcess::writeDesktopEntry(session->dataHome() / "applications",
                                                       kRecorderId, kRecorderName, "TRec");
        setenv("XDG_DATA_HOME", session->dataHome().c_str(), 1);
        // The recorders find the session through these.
        setenv("WAYLAND_DISPLAY", session->waylandDisplay().c_str(), 1);
        findX();
    }

    // The shell's XWayland, which a new login starts anew.
    static void findX() {
        setenv("DISPLAY", session->xDisplay().c_str(), 1);
        setenv("XAUTHORITY", session->xAuthority().c_str(), 1);
    }

    static void TearDownTestSuite() {
        std::error_code ignored;
        fs::remove_all(Recorder::reportFolder(), ignored);
        delete session;
        session = nullptr;
    }

    void SetUp() override {
        if (session == nullptr) {
            GTEST_SKIP() << whyNoSession;
        }
        ASSERT_TRUE(session->ready()) << session->log();
        std::string reason;
        const std::string address = session->busAddress();
        sink_ = test::SinkOnLoop::open(
            [address](runloop::Executor& loop, std::string& whyNot) {
                return MutterRemoteDesktopSink::open(address, loop, loop, whyNot);
            },
            reason);
        ASSERT_NE(sink_, nullptr) << reason;
    }

    // A window says it has the focus before mutter gives it the keyboard
    // (an X window hears it from XWayland first): wait for the shell to
    // name it as the window in front.
    static bool waitForFront(pid_t pid) {
        std::string reason;
        auto bus = BusConnection::open(session->busAddress(), reason);
        const auto end = std::chrono::steady_clock::now() + kEventLimit;
        while (bus && std::chrono::steady_clock::now() < end) {
            std::string error;
            auto reply = bus->call(shell_extension::kBusName, shell_extension::kObjectPath,
                                   shell_extension::kInterface, shell_extension::kFrontWindow,
                                   kEventLimit, nullptr, error);
            auto window = reply ? ShellWindowReader::readWindow(reply.get()) : std::nullopt;
            if (window && window->hints.pid == pid) {
                return true;
            }
            std::this_thread::sleep_for(kPollInterval);
        }
        return false;
    }

    // Windows of the tests before close while the next runs: wait until the
    // shell lists none but this one's, so that nothing stands in its way.
    static bool waitForOnlyWindowOf(pid_t pid) {
        std::string reason;
        auto bus = BusConnection::open(session->busAddress(), reason);
        const auto end = std::chrono::steady_clock::now() + kEventLimit;
        while (bus && std::chrono::steady_clock::now() < end) {
            std::string error;
            auto reply = bus->call(shell_extension::kBusName, shell_extension::kObjectPath,
                                   shell_extension::kInterface, shell_extension::kWindows,
                                   kEventLimit, nullptr, error);
            std::size_t skipped = 0;
            auto windows =
                reply ? ShellWindowReader::readWindows(reply.get(), skipped) : std::nullopt;
            if (windows && std::ranges::all_of(*windows, [pid](const ShellWindow& window) {
                    return window.hints.pid == pid;
                })) {
                return true;
            }
            std::this_thread::sleep_for(kPollInterval);
        }
        return false;
    }

    // Moves the pointer from `away` to `point` until the window says the
    // pointer came in: a pointer that stays still while the window grows
    // under it may not be given to the window before the next move.
    bool pointerReaches(Recorder& recorder, events::Point point, events::Point away) {
        const auto end = std::chrono::steady_clock::now() + kEventLimit;
        while (std::chrono::steady_clock::now() < end) {
            sink_->mouseMove(away, 0);
            sink_->mouseMove(point, 0);
            if (recorder.waitFor("pointer in", kPointerStep)) {
                return true;
            }
        }
        return false;
    }

    void tap(std::uint16_t keyCode, events::ModifierFlags modifiers) {
        sink_->keyDown(keyCode, modifiers);
        sink_->keyUp(keyCode, modifiers);
    }

    // Taps Shift+A kTaps times; how many arrived as a shifted A, and whether
    // anything else arrived.
    // A window whose key stays down repeats it for ever: the lines are read
    // for kEventLimit at most.
    static int shiftedAs(Recorder& recorder, bool& others) {
        int count = 0;
        const auto end = std::chrono::steady_clock::now() + kEventLimit;
        for (std::string line = recorder.next(); !line.empty(); line = recorder.next(kQuietLimit)) {
            const auto press = pressOf(line);
            if (std::chrono::steady_clock::now() > end) {
                others = true;
                break;
            }
            if (!press || press->text == "-") {
                continue;
            }
            if (press->text == "A" && press->modifiers == kShiftModifier) {
                if (++count == kTaps) {
                    break;
                }
            } else {
                others = true;
            }
        }
        return count;
    }

    void expectTaps(Recorder& recorder) {
        for (int i = 0; i < kTaps; ++i) {
            tap(kKeyA, events::kShiftFlag);
        }
        bool others = false;
        EXPECT_GE(shiftedAs(recorder, others), kTaps - 1);
        EXPECT_FALSE(others) << "keys arrived without their Shift, or a Shift stayed down";
    }

    std::unique_ptr<test::SinkOnLoop> sink_;
};

TEST_F(GnomeSessionTest, ShiftedKeysReachANativeWindowAndAnXClient) {
    Recorder native(Recorder::Kind::Native, kRecorderName, kRecorderId);
    ASSERT_TRUE(native.waitFor("focus in"));
    ASSERT_TRUE(waitForFront(native.pid()));
    // The first key of the sink's new session, which mutter can lose.
    tap(kKeyQ, 0);
    std::string line = native.next();
    for (int lines = 0;
         !line.empty() && (!pressOf(line) || pressOf(line)->text == "-") && lines < kMaxLines;
         ++lines) {
        line = native.next();
    }
    EXPECT_EQ(pressOf(line).value_or(Press{}).text, "q") << line;
    expectTaps(native);

    Recorder x(Recorder::Kind::X, kRecorderName, kRecorderId);
    ASSERT_TRUE(x.waitFor("focus in"));
    ASSERT_TRUE(waitForFront(x.pid()));
    expectTaps(x);
}

// The press follows the sink's own move to the point. A window that has just
// appeared takes the pointer only once the shell shows it whole (it grows
// from a sliver as it opens): until then a press at its middle reaches the
// desktop behind it, as a user's would. So the window first has the pointer
// once, from a move there, before the pointer goes away and the click is sent.
TEST_F(GnomeSessionTest, AClickLandsWhereItWasSent) {
    Recorder native(Recorder::Kind::Native, kRecorderName, kRecorderId);
    ASSERT_TRUE(native.waitFor("focus in"));
    ASSERT_TRUE(waitForFront(native.pid()));
    ASSERT_TRUE(waitForOnlyWindowOf(native.pid()));
    runloop::Executor loop;
    std::string reason;
    auto workspace = GnomeShellWorkspace::open(loop, session->busAddress(), reason);
    ASSERT_NE(workspace, nullptr) << reason;
    const auto frames = workspace->frontWindowFrames();
    ASSERT_TRUE(frames.has_value() && !frames->empty());
    const auto& frame = frames->front();
    const events::Point middle{frame.x + frame.width / 2.0, frame.y + frame.height / 2.0};
    // Away from the shell's hot corner (top left), which opens the overview.
    const events::Point corner{700, 900};
    ASSERT_TRUE(pointerReaches(native, middle, corner));

    // The moves go without waiting: the pointer is there once the shell
    // has made them.
    const auto pointerAt = [&](events::Point point) {
        return test::eventually([&] { return sink_->pointerPosition() == point; }, kEventLimit);
    };
    sink_->mouseMove(corner, 0);
    EXPECT_TRUE(pointerAt(corner));
    sink_->mouseDown(middle, 0);
    sink_->mouseUp(middle, 0);
    EXPECT_TRUE(pointerAt(events::wholePixels(middle)));
    std::string line = native.next();
    std::string seen;
    for (int lines = 0; !line.empty() && !line.starts_with("button press 1 ") && lines < kMaxLines;
         ++lines) {
        seen += line + "; ";
        line = native.next();
    }
    EXPECT_TRUE(line.starts_with("button press 1 "))
        << "the click did not reach the window; it got: " << seen;

    // A click where the pointer stands, reached by a move by an offset,
    // needs no position and lands where the click at the point did.
    sink_->mouseMove({middle.x - 30, middle.y + 20}, 0);
    sink_->mouseMoveBy(30, -20, 0);
    sink_->mouseDownHere(0);
    sink_->mouseUpHere(0);
    std::string here = native.next();
    for (int lines = 0; !here.empty() && !here.starts_with("button press 1 ") && lines < kMaxLines;
         ++lines) {
        here = native.next();
    }
    EXPECT_EQ(here, line);
}

TEST_F(GnomeSessionTest, TheFrontFollowsSwitchesBetweenNativeAndXWindows) {
    runloop::Executor loop;
    loop.start();
    FrontChanges changes;
    std::unique_ptr<GnomeShellWorkspace> workspace;
    std::string reason;
    test::runOn(loop, [&] {
        workspace = GnomeShellWorkspace::open(loop, session->busAddress(), reason);
        if (workspace) {
            workspace->setFrontAppHandler(
                [&](const workspace::AppIdentity& identity) { changes.add(identity); });
        }
        return 0;
    });
    ASSERT_NE(workspace, nullptr) << reason;

    Recorder native(Recorder::Kind::Native, kRecorderName, kRecorderId);
    EXPECT_TRUE(changes.waitFor(kRecorderId, native.pid()));
    const auto front = test::runOn(loop, [&] { return workspace->frontApplication(); });
    EXPECT_EQ(front.signature, plist::fourCCFromString("TRec"));
    EXPECT_EQ(front.name, kRecorderName);
    const auto frames = test::runOn(loop, [&] { return workspace->frontWindowFrames(); });
    ASSERT_TRUE(frames.has_value());
    ASSERT_EQ(frames->size(), 1u);
    EXPECT_GT(frames->front().width, 0);
    EXPECT_EQ(frames->front().title, kRecorderName);

    // The same application in an X window, found through the same entry.
    Recorder x(Recorder::Kind::X, kRecorderName, kRecorderId);
    EXPECT_TRUE(changes.waitFor(kRecorderId, x.pid())) << changes.told();

    Recorder other(Recorder::Kind::Native, kOtherName, kOtherId);
    EXPECT_TRUE(changes.waitFor(kOtherId, other.pid()));

    // Back to the window before, with the real keyboard.
    sink_->keyDown(kKeyOption, 0);
    tap(kKeyTab, 0);
    sink_->keyUp(kKeyOption, 0);
    EXPECT_TRUE(changes.waitFor(kRecorderId, x.pid())) << changes.told();

    const auto running = test::runOn(loop, [&] { return workspace->runningApplications(); });
    std::vector<pid_t> pids;
    for (const auto& identity : running) {
        pids.push_back(identity.pid);
    }
    EXPECT_EQ(std::ranges::count(pids, native.pid()), 1);
    EXPECT_EQ(std::ranges::count(pids, x.pid()), 1);
    EXPECT_EQ(std::ranges::count(pids, other.pid()), 1);

    test::runOn(loop, [&] {
        workspace.reset();
        return 0;
    });
}

// Another client of the session bus says another window is in front: not
// heard. A real change after it, which reaches the workspace after the
// stranger's notice, shows that the notice was read and passed over.
TEST_F(GnomeSessionTest, OnlyTheExtensionIsHeard) {
    Following following;
    ASSERT_TRUE(following.ready()) << following.reason();
    Recorder native(Recorder::Kind::Native, kRecorderName, kRecorderId);
    ASSERT_TRUE(following.changes.waitFor(kRecorderId, native.pid()));

    std::string reason;
    auto stranger = BusConnection::open(session->busAddress(), reason);
    ASSERT_NE(stranger, nullptr) << reason;
    sendImpostor(*stranger);

    Recorder other(Recorder::Kind::Native, kOtherName, kOtherId);
    EXPECT_TRUE(following.changes.waitFor(kOtherId, other.pid())) << following.changes.told();
    EXPECT_FALSE(following.changes.heard(kImpostorPid)) << following.changes.told();
}

// dbus-send stands for any program of the user's that is not the suite's:
// whatever it asks, it gets "access denied", and the pointer stays.
TEST_F(GnomeSessionTest, AProgramOtherThanTheSuitesIsDeniedAccess) {
    if (!ChildProcess::onPath("dbus-send")) {
        GTEST_SKIP() << "dbus-send is not installed";
    }
    const events::Point place{640, 512};
    sink_->mouseMove(place, 0);
    // The extension moves the pointer when its call comes.
    ASSERT_TRUE(test::eventually([&] { return sink_->pointerPosition() == place; }, kEventLimit));
    struct Case {
        const char* method;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {"Follow", {}},
        {"FrontWindow", {}},
        {"Windows", {}},
        {"Pointer", {}},
        {"MovePointer", {"int32:10", "int32:10"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        const fs::path said = Recorder::reportFolder() / (std::string(c.method) + ".said");
        std::vector<std::string> argv = {"dbus-send",
                                         "--bus=" + session->busAddress(),
                                         "--print-reply",
                                         std::string("--dest=") + shell_extension::kBusName,
                                         shell_extension::kObjectPath,
                                         std::string(shell_extension::kInterface) + "." + c.method};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        ChildProcess send(argv, {}, said.string());
        EXPECT_NE(send.join(), 0);
        EXPECT_NE(readText(said).find("org.freedesktop.DBus.Error.AccessDenied: access denied"),
                  std::string::npos)
            << readText(said);
    }
    EXPECT_EQ(sink_->pointerPosition(), place);
}

// Changes of the window in front go to the connections that follow them, not
// to every program that listens on the bus.
TEST_F(GnomeSessionTest, TheFrontIsToldOnlyToItsFollowers) {
    std::string reason;
    auto follower = BusConnection::open(session->busAddress(), reason);
    auto listener = BusConnection::open(session->busAddress(), reason);
    ASSERT_TRUE(follower && listener) << reason;
    std::vector<pid_t> followerHeard;
    std::vector<pid_t> listenerHeard;
    BusSlot followerMatch = listen(*follower, followerHeard);
    BusSlot listenerMatch = listen(*listener, listenerHeard);
    std::string error;
    ASSERT_NE(follower->call(shell_extension::kBusName, shell_extension::kObjectPath,
                             shell_extension::kInterface, shell_extension::kFollow, kEventLimit,
                             nullptr, error),
              nullptr)
        << error;

    Recorder native(Recorder::Kind::Native, kRecorderName, kRecorderId);
    const auto end = std::chrono::steady_clock::now() + kEventLimit;
    while (std::ranges::count(followerHeard, native.pid()) == 0 &&
           std::chrono::steady_clock::now() < end) {
        sd_bus_wait(follower->bus(), std::chrono::microseconds(kPollInterval).count());
        follower->dispatch();
    }
    ASSERT_EQ(std::ranges::count(followerHeard, native.pid()), 1);
    // A call after it: what the extension sent to every listener before its
    // answer has come by then.
    ASSERT_NE(listener->call(shell_extension::kBusName, shell_extension::kObjectPath,
                             shell_extension::kInterface, shell_extension::kFrontWindow,
                             kEventLimit, nullptr, error),
              nullptr)
        << error;
    listener->dispatch();
    EXPECT_TRUE(listenerHeard.empty());
}

TEST_F(GnomeSessionTest, WithoutTheExtensionTheReasonSaysHowToSetItUp) {
    runloop::Executor loop;
    std::string reason;
    EXPECT_EQ(GnomeShellWorkspace::open(loop, session->emptyBusAddress(), reason), nullptr);
    EXPECT_NE(reason.find("the keyset does not follow the application in front"), std::string::npos)
        << reason;
    EXPECT_NE(reason.find(std::string("gnome-extensions enable ") + shell_extension::kUuid),
              std::string::npos)
        << reason;
}

// While the user has the extension turned off, another program of the
// session takes its name and says a window is in front, and a click at a
// point comes: the program is neither believed nor asked. Once the shell's
// extension is back, the workspace opened before follows it again.
TEST_F(GnomeSessionTest, TheExtensionIsBelievedOnlyFromGnomeShellAndFollowedWhenBack) {
    Following following;
    ASSERT_TRUE(following.ready()) << following.reason();
    Recorder native(Recorder::Kind::Native, kRecorderName, kRecorderId);
    ASSERT_TRUE(following.changes.waitFor(kRecorderId, native.pid()));

    ASSERT_EQ(session->runUserTool({"gnome-extensions", "disable", shell_extension::kUuid}), 0);
    std::string reason;
    auto stranger = BusConnection::open(session->busAddress(), reason);
    ASSERT_NE(stranger, nullptr) << reason;
    int calls = 0;
    sd_bus_slot* filter = nullptr;
    ASSERT_GE(sd_bus_add_filter(stranger->bus(), &filter, countCalls, &calls), 0);
    BusSlot counting(filter);
    // Queued until the shell has let the name go.
    ASSERT_GE(sd_bus_request_name(stranger->bus(), shell_extension::kBusName, SD_BUS_NAME_QUEUE),
              0);
    const char* unique = nullptr;
    sd_bus_get_unique_name(stranger->bus(), &unique);
    const auto end = std::chrono::steady_clock::now() + kEventLimit;
    while (ownerOfTheName(*stranger) != unique && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(kPollInterval);
    }
    ASSERT_EQ(ownerOfTheName(*stranger), unique);
    sendImpostor(*stranger);
    sink_->mouseDown({640, 512}, 0);
    sink_->mouseUp({640, 512}, 0);
    while (sd_bus_process(stranger->bus(), nullptr) > 0) {
    }
    EXPECT_EQ(calls, 0) << "the program with the extension's name was asked";

    ASSERT_GE(sd_bus_release_name(stranger->bus(), shell_extension::kBusName), 0);
    ASSERT_EQ(session->runUserTool({"gnome-extensions", "enable", shell_extension::kUuid}), 0);
    Recorder other(Recorder::Kind::Native, kOtherName, kOtherId);
    EXPECT_TRUE(following.changes.waitFor(kOtherId, other.pid())) << following.changes.told();
    EXPECT_FALSE(following.changes.heard(kImpostorPid)) << following.changes.told();
}

// A user who turned the extension off (gnome-extensions disable, which puts
// it into the list that wins) and runs the installer again has it running at
// once, and from the next login on: a new shell on the same settings. Last:
// the login starts another shell.
TEST_F(GnomeSessionTest, AfterGnomeExtensionsDisableTheInstallerEnablesItForTheNextLogin) {
    ASSERT_EQ(session->runUserTool({"gnome-extensions", "disable", shell_extension::kUuid}), 0);
    const auto outcome = session->install();
    EXPECT_TRUE(outcome.notes.empty()) << outcome.notes.front();
    ASSERT_FALSE(outcome.done.empty());
    EXPECT_NE(outcome.done.back().find("runs the extension"), std::string::npos)
        << outcome.done.back();

    ASSERT_TRUE(session->logInAgain()) << session->log();
    findX();
    EXPECT_EQ(ShellExtensionSwitch::report(shell_extension::kUuid, session->busAddress()).state,
              ShellExtensionSwitch::Report::State::Running);
}

// The suite's sink and workspace as the driver makes them, on a loop of
// their own, with the session's bus as the user's.
class SuiteDesktop {
  public:
    SuiteDesktop() : bus_("DBUS_SESSION_BUS_ADDRESS", session->busAddress()) {
        loop_.start();
        test::runOn(loop_, [&] {
            backends_ = std::make_unique<desktop::DesktopBackends>(desktop::DesktopSession::find(
                {session->waylandDisplay(), session->xDisplay(), "", "GNOME", ""}));
            sink_ = backends_->makeEventSink(loop_);
            workspace_ = backends_->makeWorkspace(loop_);
            workspace_->setFrontAppHandler(
                [this](const workspace::AppIdentity& identity) { changes.add(identity); });
        });
    }
    ~SuiteDesktop() {
        test::runOn(loop_, [&] {
            sink_.reset();
            workspace_.reset();
            backends_.reset();
        });
        loop_.stop();
        loop_.join();
    }

    void run(const std::function<void(events::EventSink&)>& work) {
        test::runOn(loop_, [&] { work(*sink_); });
    }
    // Taps Q until the window has one: the first key of a new session can
    // be lost.
    bool typeUntilItArrives(Recorder& recorder) {
        return test::eventually(
            [&] {
                run([](events::EventSink& sink) {
                    sink.keyDown(kKeyQ, 0);
                    sink.keyUp(kKeyQ, 0);
                });
                return recorder.waitFor("key press 81 0 q", kPointerStep);
            },
            kEventLimit);
    }

    FrontChanges changes;

  private:
    test::ScopedEnv bus_;
    runloop::Executor loop_;
    std::unique_ptr<desktop::DesktopBackends> backends_;
    std::unique_ptr<events::EventSink> sink_;
    std::unique_ptr<workspace::Workspace> workspace_;
};

// A stopped shell holds nothing of the suite's: taps and clicks sent
// meanwhile return at once, and once the shell runs again keys reach it.
TEST_F(GnomeSessionTest, AStoppedShellHoldsNoEventAndKeysGoOnOnceItRuns) {
    constexpr auto kNoLongerThan = std::chrono::milliseconds(2000);
    constexpr int kTapsWhileStopped = 20;
    Recorder native(Recorder::Kind::Native, kRecorderName, kRecorderId);
    ASSERT_TRUE(native.waitFor("focus in"));
    ASSERT_TRUE(waitForFront(native.pid()));
    SuiteDesktop desktop;
    ASSERT_TRUE(desktop.typeUntilItArrives(native));

    session->pause();
    const auto before = std::chrono::steady_clock::now();
    for (int i = 0; i < kTapsWhileStopped; ++i) {
        desktop.run([](events::EventSink& sink) {
            sink.mouseDown({600, 500}, 0);
            sink.mouseUp({600, 500}, 0);
            sink.keyDown(kKeyA, 0);
            sink.keyUp(kKeyA, 0);
        });
    }
    const auto took = std::chrono::steady_clock::now() - before;
    session->resume();
    RecordProperty(
        "stopped_shell_sends_ms",
        static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
    EXPECT_LT(took, kNoLongerThan) << "the suite waited for the stopped shell";
    EXPECT_TRUE(desktop.typeUntilItArrives(native));
}

// The shell killed and started again: keys reach a window of the new one
// within what a user waits, and the application in front is followed
// again. Last: the shell of the tests before it goes.
TEST_F(GnomeSessionTest, AShellKilledAndStartedAgainGetsKeysAndIsFollowedAgain) {
    constexpr auto kKeysBackWithin = std::chrono::seconds(15);
    log::Capture log;
    std::optional<Recorder> first(std::in_place, Recorder::Kind::Native, kRecorderName,
                                  kRecorderId);
    ASSERT_TRUE(first->waitFor("focus in"));
    ASSERT_TRUE(waitForFront(first->pid()));
    SuiteDesktop desktop;
    ASSERT_TRUE(desktop.typeUntilItArrives(*first));
    first.reset();

    ASSERT_TRUE(session->restart()) << session->log();
    const auto back = std::chrono::steady_clock::now();
    Recorder other(Recorder::Kind::Native, kOtherName, kOtherId);
    ASSERT_TRUE(other.waitFor("focus in"));
    ASSERT_TRUE(waitForFront(other.pid()));
    ASSERT_TRUE(desktop.typeUntilItArrives(other)) << log.all();
    const auto took = std::chrono::steady_clock::now() - back;
    RecordProperty(
        "keys_back_ms",
        static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
    EXPECT_LT(took, kKeysBackWithin) << log.all();
    EXPECT_TRUE(desktop.changes.waitFor(kOtherId, other.pid())) << desktop.changes.told();
    EXPECT_TRUE(
        log.contains("events: GNOME Shell, which serves mutter's remote desktop "
                     "interface, went away"))
        << log.all();
    EXPECT_TRUE(log.contains("events: the desktop answered after")) << log.all();
}

}  // namespace gnome_session_test
}  // namespace vnl::gnome
