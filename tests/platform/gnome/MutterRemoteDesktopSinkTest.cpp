// The RemoteDesktop sink against a stand-in for mutter and our extension on a
// private bus: what it sends for keys with modifiers, that it opens a new
// session when mutter closes one, what it says when nothing or no one
// answers, and that only GNOME Shell is believed as the extension. The
// extension's calls reach the stand-in through a program named gnome-shell
// that owns the extension's name.

#include <gtest/gtest.h>

#include <poll.h>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/gnome/BusConnection.h"
#include "platform/gnome/MutterRemoteDesktopSink.h"
#include "platform/gnome/ShellExtension.h"
#include "platform/log/Log.h"
#include "tests/fixtures/gnome/PrivateBus.h"
#include "tests/fixtures/servers/ChildProcess.h"

namespace vnl::gnome {
namespace mutter_remote_desktop_sink_test {

namespace fs = std::filesystem;
using events::kCommandFlag;
using events::kShiftFlag;

constexpr std::uint16_t kKeyA = 0x00;
constexpr std::uint16_t kKeyB = 0x0B;
constexpr std::uint16_t kKeyCommand = 0x37;
// Only bounds a run that went wrong: the signal comes within milliseconds.
constexpr int kMaxTries = 3000;
constexpr const char* kSessionPath = "/org/gnome/Mutter/RemoteDesktop/Session/1";
// Only bounds a stand-in that went wrong.
constexpr std::chrono::seconds kStandInStart{30};

// mutter's RemoteDesktop and our extension's MovePointer, as far as the sink
// uses them: every call is noted as a line ("Shift_L down", "a up", "move 3
// 4", "Start"). When answering is off, calls get no reply at all.
class StandIn {
  public:
    explicit StandIn(const std::string& address) {
        sd_bus_new(&bus_);
        sd_bus_set_address(bus_, address.c_str());
        sd_bus_set_bus_client(bus_, 1);
        if (sd_bus_start(bus_) < 0 ||
            sd_bus_add_object_vtable(bus_, nullptr, "/org/gnome/Mutter/RemoteDesktop",
                                     "org.gnome.Mutter.RemoteDesktop", kManager, this) < 0 ||
            sd_bus_add_object_vtable(bus_, nullptr, kSessionPath,
                                     "org.gnome.Mutter.RemoteDesktop.Session", kSession,
                                     this) < 0 ||
            sd_bus_add_object_vtable(bus_, nullptr, shell_extension::kObjectPath,
                                     shell_extension::kInterface, kExtension, this) < 0 ||
            sd_bus_request_name(bus_, "org.gnome.Mutter.RemoteDesktop", 0) < 0) {
            return;
        }
        stop_ = eventfd(0, EFD_CLOEXEC);
        thread_ = std::thread([this] { serve(); });
        ready_ = true;
    }

    ~StandIn() {
        if (thread_.joinable()) {
            const std::uint64_t one = 1;
            [[maybe_unused]] auto written = ::write(stop_, &one, sizeof one);
            thread_.join();
            ::close(stop_);
        }
        sd_bus_flush_close_unref(bus_);
    }

    bool ready() const { return ready_; }
    void answer(bool on) { answering_ = on; }
    std::string uniqueName() const {
        const char* name = nullptr;
        sd_bus_get_unique_name(bus_, &name);
        return name != nullptr ? name : "";
    }

    // The calls since the last take.
    std::vector<std::string> take() {
        std::lock_guard lock(mutex_);
        return std::exchange(calls_, {});
    }

    // As mutter does when it ends a session; served on the bus thread.
    void closeSession() { closing_ = true; }

  private:
    static int createSession(sd_bus_message* m, void* self, sd_bus_error*) {
        return static_cast<StandIn*>(self)->reply(
            m, "CreateSession", [m] { return sd_bus_reply_method_return(m, "o", kSessionPath); });
    }
    static int start(sd_bus_message* m, void* self, sd_bus_error*) {
        return static_cast<StandIn*>(self)->reply(
            m, "Start", [m] { return sd_bus_reply_method_return(m, ""); });
    }
    static int stop(sd_bus_message* m, void* self, sd_bus_error*) {
        return static_cast<StandIn*>(self)->reply(
            m, "Stop", [m] { return sd_bus_reply_method_return(m, ""); });
    }
    static int keysym(sd_bus_message* m, void* self, sd_bus_error*) {
        std::uint32_t keysym = 0;
        int down = 0;
        sd_bus_message_read(m, "ub", &keysym, &down);
        return static_cast<StandIn*>(self)->reply(
            m, nameOf(keysym) + (down ? " down" : " up"),
            [m] { return sd_bus_reply_method_return(m, ""); });
    }
    static int button(sd_bus_message* m, void* self, sd_bus_error*) {
        std::int32_t button = 0;
        int down = 0;
        sd_bus_message_read(m, "ib", &button, &down);
        return static_cast<StandIn*>(self)->reply(
            m, std::string("button ") + (down ? "down" : "up"),
            [m] { return sd_bus_reply_method_return(m, ""); });
    }
    static int motion(sd_bus_message* m, void* self, sd_bus_error*) {
        return static_cast<StandIn*>(self)->reply(
            m, "motion", [m] { return sd_bus_reply_method_return(m, ""); });
    }
    static int move(sd_bus_message* m, void* self, sd_bus_error*) {
        std::int32_t x = 0;
        std::int32_t y = 0;
        sd_bus_message_read(m, "ii", &x, &y);
        return static_cast<StandIn*>(self)->reply(
            m, "move " + std::to_string(x) + " " + std::to_string(y),
            [m] { return sd_bus_reply_method_return(m, ""); });
    }

    static std::string nameOf(std::uint32_t keysym) {
        switch (keysym) {
            case 0xffe1:
                return "Shift_L";
            case 0xffe3:
                return "Control_L";
            default:
                return std::string(1, static_cast<char>(keysym));
        }
    }

    template <typename Reply>
    int reply(sd_bus_message*, const std::string& call, Reply send) {
        {
            std::lock_guard lock(mutex_);
            calls_.push_back(call);
        }
        // Left unanswered, the caller waits for its deadline.
        return answering_ ? send() : 1;
    }

    void serve() {
        for (;;) {
            while (sd_bus_process(bus_, nullptr) > 0) {
            }
            if (closing_.exchange(false)) {
                sd_bus_emit_signal(bus_, kSessionPath, "org.gnome.Mutter.RemoteDesktop.Session",
                                   "Closed", "");
                sd_bus_flush(bus_);
            }
            pollfd fds[2] = {{sd_bus_get_fd(bus_), static_cast<short>(sd_bus_get_events(bus_)), 0},
                             {stop_, POLLIN, 0}};
            // Short waits: a close asked for from the test thread goes out soon.
            poll(fds, 2, 10);
            if (fds[1].revents & POLLIN) {
                return;
            }
        }
    }

    static constexpr sd_bus_vtable kManager[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("CreateSession", "", "o", createSession, 0),
        SD_BUS_VTABLE_END,
    };
    static constexpr sd_bus_vtable kSession[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("Start", "", "", start, 0),
        SD_BUS_METHOD("Stop", "", "", stop, 0),
        SD_BUS_METHOD("NotifyKeyboardKeysym", "ub", "", keysym, 0),
        SD_BUS_METHOD("NotifyPointerButton", "ib", "", button, 0),
        SD_BUS_METHOD("NotifyPointerMotionRelative", "dd", "", motion, 0),
        SD_BUS_SIGNAL("Closed", "", 0),
        SD_BUS_VTABLE_END,
    };
    static constexpr sd_bus_vtable kExtension[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("MovePointer", "ii", "", move, 0),
        SD_BUS_VTABLE_END,
    };

    sd_bus* bus_ = nullptr;
    int stop_ = -1;
    std::thread thread_;
    std::atomic<bool> answering_{true};
    std::atomic<bool> closing_{false};
    std::mutex mutex_;
    std::vector<std::string> calls_;
    bool ready_ = false;
};

using Calls = std::vector<std::string>;

class MutterRemoteDesktopSinkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!test::ChildProcess::onPath("dbus-daemon")) {
            GTEST_SKIP() << "dbus-daemon is not installed";
        }
        std::string pattern = (fs::temp_directory_path() / "vnl-rd-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        bus_ = std::make_unique<test::PrivateBus>(folder_ / "bus");
        ASSERT_TRUE(bus_->ready());
        standIn_ = std::make_unique<StandIn>(bus_->address());
        ASSERT_TRUE(standIn_->ready());
        startShell();
    }

    void TearDown() override {
        sink_.reset();
        shell_.reset();
        standIn_.reset();
        bus_.reset();
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    void open() {
        std::string reason;
        sink_ = MutterRemoteDesktopSink::open(bus_->address(), reason);
        ASSERT_NE(sink_, nullptr) << reason;
        // The session's start: CreateSession, Start and the key typing nothing.
        EXPECT_EQ(standIn_->take(),
                  (Calls{"CreateSession", "Start", "Shift_L down", "Shift_L up"}));
    }

    // The extension's face, passing its calls to the stand-in.
    void startShell() {
        shell_ = std::make_unique<test::ChildProcess>(
            std::vector<std::string>{VNL_SHELL_STAND_IN, bus_->address(), standIn_->uniqueName()},
            std::vector<int>{STDOUT_FILENO});
        ASSERT_EQ(shell_->readLine(STDOUT_FILENO, kStandInStart), "ready");
    }

    fs::path folder_;
    std::unique_ptr<test::PrivateBus> bus_;
    std::unique_ptr<StandIn> standIn_;
    std::unique_ptr<test::ChildProcess> shell_;
    std::unique_ptr<MutterRemoteDesktopSink> sink_;
};

TEST_F(MutterRemoteDesktopSinkTest, ModifiersAreHeldAsOnX) {
    open();
    // A held key keeps its Shift down until its key-up; a key pressed
    // meanwhile goes out with it.
    sink_->keyDown(kKeyA, kShiftFlag);
    sink_->keyDown(kKeyB, kShiftFlag);
    sink_->keyUp(kKeyA, kShiftFlag);
    sink_->keyUp(kKeyB, kShiftFlag);
    EXPECT_EQ(standIn_->take(),
              (Calls{"Shift_L down", "a down", "b down", "a up", "b up", "Shift_L up"}));

    // A click with Command held only around it; a Command key the caller
    // holds is not pressed twice, and stays down until its own key-up.
    sink_->mouseDown({3, 4}, kCommandFlag);
    sink_->mouseUp({3, 4}, kCommandFlag);
    sink_->keyDown(kKeyCommand, 0);
    sink_->keyDown(kKeyA, kCommandFlag);
    sink_->keyUp(kKeyA, kCommandFlag);
    sink_->keyUp(kKeyCommand, 0);
    EXPECT_EQ(standIn_->take(),
              (Calls{"move 3 4", "motion", "Control_L down", "button down", "Control_L up",
                     "move 3 4", "motion", "Control_L down", "button up", "Control_L up",
                     "Control_L down", "a down", "a up", "Control_L up"}));
}

std::string ownerOf(BusConnection& bus) {
    std::string error;
    auto reply = bus.call(
        "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetNameOwner",
        std::chrono::seconds(5),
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

// Another program of the session that holds the extension's name (here the
// test program, silent) is asked nothing: a click at a point is dropped at
// once, said with who holds the name. Once GNOME Shell owns it again, clicks
// go through it.
TEST_F(MutterRemoteDesktopSinkTest, OnlyGnomeShellIsBelievedAsTheExtension) {
    shell_.reset();
    std::string reason;
    auto stranger = BusConnection::open(bus_->address(), reason);
    ASSERT_NE(stranger, nullptr) << reason;
    int calls = 0;
    sd_bus_slot* filter = nullptr;
    ASSERT_GE(sd_bus_add_filter(stranger->bus(), &filter, countCalls, &calls), 0);
    BusSlot owned(filter);
    // Queued behind the stand-in shell, which ends: the name is the stranger's
    // once the bus has seen it go.
    ASSERT_GE(sd_bus_request_name(stranger->bus(), shell_extension::kBusName, SD_BUS_NAME_QUEUE),
              0);
    const char* unique = nullptr;
    sd_bus_get_unique_name(stranger->bus(), &unique);
    for (int tries = 0; tries < kMaxTries && ownerOf(*stranger) != unique; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(ownerOf(*stranger), unique);
    log::Capture capture;
    open();

    sink_->mouseDown({3, 4}, 0);
    sink_->mouseUp({3, 4}, 0);
    EXPECT_EQ(standIn_->take(), Calls{});
    while (sd_bus_process(stranger->bus(), nullptr) > 0) {
    }
    EXPECT_EQ(calls, 0) << "the stranger was asked";
    EXPECT_TRUE(capture.contains("which is not GNOME Shell")) << capture.all();

    ASSERT_GE(sd_bus_release_name(stranger->bus(), shell_extension::kBusName), 0);
    startShell();
    sink_->mouseDown({3, 4}, 0);
    EXPECT_EQ(standIn_->take(), (Calls{"move 3 4", "motion", "button down"}));
}

TEST_F(MutterRemoteDesktopSinkTest, ASessionThatMutterClosesIsOpenedAgain) {
    open();
    sink_->keyDown(kKeyA, kShiftFlag);
    standIn_->take();
    standIn_->closeSession();
    // Its Closed signal comes on the bus thread; keys go on until the sink
    // has heard it.
    std::vector<std::string> calls;
    for (int tries = 0; tries < kMaxTries && std::ranges::count(calls, "CreateSession") == 0;
         ++tries) {
        sink_->keyDown(kKeyB, 0);
        sink_->keyUp(kKeyB, 0);
        auto more = standIn_->take();
        calls.insert(calls.end(), more.begin(), more.end());
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const auto created = std::ranges::find(calls, "CreateSession");
    ASSERT_NE(created, calls.end());
    EXPECT_EQ(Calls(created, std::min(created + 4, calls.end())),
              (Calls{"CreateSession", "Start", "Shift_L down", "Shift_L up"}));
    // Nothing of the old session is held: the A that was down went with it,
    // and B goes without its Shift.
    sink_->keyDown(kKeyB, 0);
    sink_->keyUp(kKeyB, 0);
    sink_->keyUp(kKeyA, kShiftFlag);
    EXPECT_EQ(standIn_->take(), (Calls{"b down", "b up"}));
}

TEST_F(MutterRemoteDesktopSinkTest, ASessionThatStopsAnsweringIsReplacedOnceItAnswers) {
    open();
    standIn_->answer(false);
    sink_->keyDown(kKeyA, 0);
    sink_->keyUp(kKeyA, 0);
    standIn_->answer(true);
    std::vector<std::string> calls;
    for (int tries = 0; tries < kMaxTries && std::ranges::count(calls, "CreateSession") == 0;
         ++tries) {
        sink_->keyDown(kKeyB, 0);
        sink_->keyUp(kKeyB, 0);
        auto more = standIn_->take();
        calls.insert(calls.end(), more.begin(), more.end());
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The silent session was told to stop, so that mutter releases the A it
    // holds once it catches up; no other question until the interval has
    // passed; then a new session.
    EXPECT_EQ(calls, (Calls{"a down", "Stop", "CreateSession", "Start", "Shift_L down",
                            "Shift_L up", "b down", "b up"}));
}

TEST_F(MutterRemoteDesktopSinkTest, APeerThatNeverAnswersIsGivenUpOnWithItsReason) {
    standIn_->answer(false);
    std::string reason;
    EXPECT_EQ(MutterRemoteDesktopSink::open(bus_->address(), reason), nullptr);
    EXPECT_NE(reason.find("org.gnome.Mutter.RemoteDesktop"), std::string::npos) << reason;
    EXPECT_NE(reason.find("no answer within"), std::string::npos) << reason;
}

TEST_F(MutterRemoteDesktopSinkTest, WithoutRemoteDesktopTheReasonSaysWhatWillNotWork) {
    standIn_.reset();
    std::string reason;
    EXPECT_EQ(MutterRemoteDesktopSink::open(bus_->address(), reason), nullptr);
    EXPECT_NE(reason.find("keys and mouse events cannot reach"), std::string::npos) << reason;
    EXPECT_NE(reason.find("org.gnome.Mutter.RemoteDesktop"), std::string::npos) << reason;

    EXPECT_EQ(MutterRemoteDesktopSink::open("unix:path=" + (folder_ / "none").string(), reason),
              nullptr);
    EXPECT_NE(reason.find("cannot be reached"), std::string::npos) << reason;
}

}  // namespace mutter_remote_desktop_sink_test
}  // namespace vnl::gnome
