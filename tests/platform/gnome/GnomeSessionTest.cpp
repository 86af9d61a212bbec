// The GNOME backend against a real, headless GNOME Shell with our extension
// enabled: keys and clicks typed into a native Wayland window and an X client
// through mutter's RemoteDesktop interface, and the front application followed
// through the extension as windows of both kinds take the focus.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gnome/GnomeShellWorkspace.h"
#include "platform/gnome/MutterRemoteDesktopSink.h"
#include "platform/gnome/ShellExtension.h"
#include "platform/runloop/Executor.h"
#include "tests/fixtures/RunOn.h"
#include "tests/fixtures/gnome/GnomeShellSession.h"
#include "tests/support/SourcePaths.h"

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
constexpr const char* kOtherId = "com.varnel.OtherRecorder";
// Only bounds a run that went wrong; a healthy one never waits this long.
constexpr std::chrono::seconds kEventLimit{60};
constexpr std::chrono::seconds kQuietLimit{10};
constexpr std::chrono::milliseconds kPollInterval{20};

GnomeShellSession* session = nullptr;

// One recorder window; "active" comes once it is the focused window.
class Recorder {
  public:
    enum class Kind { Native, X };

    Recorder(Kind kind, const std::string& title, const std::string& desktopName)
        : reports_(runtimeFolder() + "/" + title + ".lines"),
          process_(arguments(kind, title, desktopName, reports_), {}, errorFile()) {}

    // What the recorders said on standard error, for a failing test to show.
    static std::string errors() {
        std::ifstream in(errorFile());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The next line it reports; empty when none came within `limit`.
    std::string next(std::chrono::seconds limit = kEventLimit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        for (;;) {
            std::ifstream in(reports_);
            in.seekg(offset_);
            std::string line;
            if (std::getline(in, line) && !in.eof()) {
                offset_ = in.tellg();
                return line;
            }
            if (std::chrono::steady_clock::now() >= end) {
                return {};
            }
            std::this_thread::sleep_for(kPollInterval);
        }
    }

    bool waitFor(const std::string& wanted) {
        for (std::string line = next(); !line.empty(); line = next()) {
            if (line == wanted) {
                return true;
            }
        }
        return false;
    }

    pid_t pid() const { return process_.pid(); }

    static void removeFolder() {
        std::error_code ignored;
        fs::remove_all(runtimeFolder(), ignored);
    }

  private:
    static std::vector<std::string> arguments(Kind kind, const std::string& title,
                                              const std::string& desktopName,
                                              const std::string& reports) {
        std::vector<std::string> argv{"env", "XDG_RUNTIME_DIR=" + runtimeFolder()};
        if (kind == Kind::Native) {
            argv.insert(argv.end(), {"QT_QPA_PLATFORM=wayland", "DISPLAY=",
                                     "WAYLAND_DISPLAY=" + session->waylandDisplay()});
        } else {
            argv.insert(argv.end(), {"QT_QPA_PLATFORM=xcb", "WAYLAND_DISPLAY=",
                                     "DISPLAY=" + session->xDisplay(),
                                     "XAUTHORITY=" + session->xAuthority()});
        }
        argv.insert(argv.end(), {VNL_GNOME_KEY_RECORDER, title, desktopName, reports});
        return argv;
    }

    static std::string errorFile() { return runtimeFolder() + "/recorders.log"; }

    // The clients' own runtime folder, as a user's differs from nobody's.
    static std::string runtimeFolder() {
        static const std::string folder = [] {
            std::string pattern = (fs::temp_directory_path() / "vnl-client-XXXXXX").string();
            return mkdtemp(pattern.data()) != nullptr ? pattern : std::string("/tmp");
        }();
        return folder;
    }

    std::string reports_;
    std::streamoff offset_ = 0;
    ChildProcess process_;
};

// Front application changes, as the workspace's handler hears them.
class FrontChanges {
  public:
    void add(const workspace::AppIdentity& identity) {
        std::lock_guard lock(mutex_);
        seen_.push_back(identity);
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

  private:
    std::string told_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<workspace::AppIdentity> seen_;
};

class GnomeSessionTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (!GnomeShellSession::available()) {
            return;
        }
        session = new GnomeShellSession(test_support::sourcePath("platform/gnome/extension"));
        // One entry: a native and an X window of the recorder are one application.
        const fs::path entries = session->dataHome() / "applications";
        std::ofstream(entries / (std::string(kRecorderId) + ".desktop"))
            << "[Desktop Entry]\nType=Application\nName=Test Recorder\nExec=recorder\n"
               "StartupWMClass=gnome_key_recorder\nX-AppSignature=TRec\n";
        setenv("XDG_DATA_HOME", session->dataHome().c_str(), 1);
    }

    static void TearDownTestSuite() {
        Recorder::removeFolder();
        delete session;
        session = nullptr;
    }

    void SetUp() override {
        if (session == nullptr) {
            GTEST_SKIP() << "gnome-shell, Xwayland, dbus-daemon or setpriv is not installed";
        }
        ASSERT_TRUE(session->ready()) << session->log();
        std::string reason;
        sink_ = MutterRemoteDesktopSink::open(session->busAddress(), reason);
        ASSERT_NE(sink_, nullptr) << reason;
    }

    void tap(std::uint16_t keyCode, events::ModifierFlags modifiers) {
        sink_->keyDown(keyCode, modifiers);
        sink_->keyUp(keyCode, modifiers);
    }

    // Taps Shift+A kTaps times; how many arrived as a shifted A, and whether
    // anything else arrived.
    static int shiftedAs(Recorder& recorder, bool& others) {
        int count = 0;
        for (std::string line = recorder.next(); !line.empty();
             line = recorder.next(kQuietLimit)) {
            if (line == "key A shift") {
                if (++count == kTaps) {
                    break;
                }
            } else if (line.starts_with("key")) {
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

    std::unique_ptr<MutterRemoteDesktopSink> sink_;
};

TEST_F(GnomeSessionTest, ShiftedKeysReachANativeWindowAndAnXClient) {
    Recorder native(Recorder::Kind::Native, "native", kRecorderId);
    ASSERT_TRUE(native.waitFor("active")) << Recorder::errors();
    // The first key of the sink's new session, which mutter can lose.
    tap(kKeyQ, 0);
    EXPECT_EQ(native.next(), "key q");
    expectTaps(native);

    Recorder x(Recorder::Kind::X, "x", kRecorderId);
    ASSERT_TRUE(x.waitFor("active"));
    expectTaps(x);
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

    Recorder native(Recorder::Kind::Native, "native", kRecorderId);
    EXPECT_TRUE(changes.waitFor(kRecorderId, native.pid()));
    const auto front = test::runOn(loop, [&] { return workspace->frontApplication(); });
    EXPECT_EQ(front.signature, plist::fourCCFromString("TRec"));
    EXPECT_EQ(front.name, "Test Recorder");
    const auto frame = test::runOn(loop, [&] { return workspace->frontWindowFrame(); });
    ASSERT_TRUE(frame.has_value());
    EXPECT_GE(frame->width, 320);

    // The same application in an X window, found through the same entry.
    Recorder x(Recorder::Kind::X, "x", kRecorderId);
    EXPECT_TRUE(changes.waitFor(kRecorderId, x.pid())) << changes.told();

    Recorder other(Recorder::Kind::Native, "other", kOtherId);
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

TEST_F(GnomeSessionTest, AClickLandsWhereItWasSent) {
    Recorder native(Recorder::Kind::Native, "clicks", kRecorderId);
    ASSERT_TRUE(native.waitFor("active")) << Recorder::errors();
    // Away from the shell's hot corner (top left), which opens the overview.
    const events::Point corner{700, 900};
    sink_->mouseMove(corner, 0);
    EXPECT_EQ(sink_->pointerPosition(), corner);

    runloop::Executor loop;
    std::string reason;
    auto workspace = GnomeShellWorkspace::open(loop, session->busAddress(), reason);
    ASSERT_NE(workspace, nullptr) << reason;
    const auto frame = workspace->frontWindowFrame();
    ASSERT_TRUE(frame.has_value());
    const events::Point middle{frame->x + frame->width / 2.0, frame->y + frame->height / 2.0};
    sink_->mouseDown(middle, 0);
    sink_->mouseUp(middle, 0);
    EXPECT_EQ(sink_->pointerPosition(), events::wholePixels(middle));
    std::string line = native.next();
    while (!line.empty() && !line.starts_with("click")) {
        line = native.next();
    }
    EXPECT_TRUE(line.starts_with("click")) << "the click did not reach the window";
}

TEST_F(GnomeSessionTest, OnlyTheExtensionIsHeard) {
    Recorder native(Recorder::Kind::Native, "heard", kRecorderId);
    ASSERT_TRUE(native.waitFor("active")) << Recorder::errors();
    runloop::Executor loop;
    std::string reason;
    auto workspace = GnomeShellWorkspace::open(loop, session->busAddress(), reason);
    ASSERT_NE(workspace, nullptr) << reason;
    const auto before = workspace->frontApplication();
    ASSERT_FALSE(before.bundleId.empty());

    // Another client of the session bus says another window is in front.
    auto stranger = BusConnection::open(session->busAddress(), reason);
    ASSERT_NE(stranger, nullptr) << reason;
    sd_bus_message* signal = nullptr;
    ASSERT_GE(sd_bus_message_new_signal(stranger->bus(), &signal, shell_extension::kObjectPath,
                                        shell_extension::kInterface,
                                        shell_extension::kFrontWindowChanged),
              0);
    BusMessage owned(signal);
    sd_bus_message_append(signal, "a{sv}", 2, "wm-class", "s", "org.example.Impostor", "pid", "i",
                          1);
    ASSERT_GE(sd_bus_send(stranger->bus(), signal, nullptr), 0);
    sd_bus_flush(stranger->bus());
    // A call after it on the same bus: the daemon has passed the signal on
    // by the time it answers.
    std::string error;
    ASSERT_NE(stranger->call(shell_extension::kBusName, shell_extension::kObjectPath,
                             shell_extension::kInterface, shell_extension::kFrontWindow,
                             std::chrono::seconds(30), nullptr, error),
              nullptr)
        << error;
    loop.post([&] { loop.stop(); });
    loop.run();
    EXPECT_EQ(workspace->frontApplication(), before);
}

TEST_F(GnomeSessionTest, WithoutTheExtensionTheReasonSaysHowToSetItUp) {
    runloop::Executor loop;
    std::string reason;
    EXPECT_EQ(GnomeShellWorkspace::open(loop, session->emptyBusAddress(), reason), nullptr);
    EXPECT_NE(reason.find("the keyset does not follow the application in front"),
              std::string::npos)
        << reason;
    EXPECT_NE(reason.find(std::string("gnome-extensions enable ") + shell_extension::kUuid),
              std::string::npos)
        << reason;
}

}  // namespace gnome_session_test
}  // namespace vnl::gnome
