// The RemoteDesktop sink against a stand-in for mutter and our extension on a
// private bus, held back and reconnected as the suite drives it: what it
// sends for keys with modifiers, that a session mutter closes or loses is
// opened anew, that nothing silent holds an event for long, that an idle
// session closes, what it says when nothing or no one answers, and that only
// GNOME Shell is believed as the extension. The extension's calls reach the
// stand-in through a program named gnome-shell that owns the extension's
// name.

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
#include <map>
#include <memory>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/gnome/BusConnection.h"
#include "platform/gnome/MutterRemoteDesktopSink.h"
#include "platform/gnome/ShellExtension.h"
#include "platform/log/Log.h"
#include "tests/fixtures/Eventually.h"
#include "tests/fixtures/desktop/SinkOnLoop.h"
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
using namespace std::chrono_literals;
// Only bounds a run that went wrong.
constexpr auto kPatience = 20s;
constexpr MutterRemoteDesktopSink::Timing kShortDeadline{500ms, 60s};
constexpr MutterRemoteDesktopSink::Timing kShortIdle{2s, 300ms};
constexpr int kTapsWhileSilent = 20;
constexpr const char* kSessionPath = "/org/gnome/Mutter/RemoteDesktop/Session/1";
// Only bounds a stand-in that went wrong.
constexpr std::chrono::seconds kStandInStart{30};

// What the lines of the events' drop reports count in all: each episode's
// closing total, or its one line where it had no other.
std::uint64_t countedInAll(const std::string& log) {
    static const std::regex kFirst(
        R"((events on GNOME|events for the desktop): (\d+) (event\(s\)|call\(s\) to mutter) )");
    static const std::regex kClosing(
        R"((events on GNOME|events for the desktop): [a-z ]+ stopped after [0-9.]+ s: (\d+) )"
        R"((event\(s\)|call\(s\) to mutter) )");
    std::map<std::string, std::uint64_t> episodeStart;
    std::uint64_t total = 0;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (std::regex_search(line, match, kClosing)) {
            const std::string report = match[1].str() + match[3].str();
            total += std::stoull(match[2]) - std::exchange(episodeStart[report], 0);
        } else if (std::regex_search(line, match, kFirst)) {
            const std::uint64_t count = std::stoull(match[2]);
            total += count;
            episodeStart[match[1].str() + match[3].str()] = count;
        }
    }
    return total;
}

// mutter's RemoteDesktop and our extension's MovePointer, as far as the sink
// uses them: every call is noted as a line ("Shift_L down", "a up", "move 3
// 4", "Start"). When answering is off, calls get no reply at all; when the
// session is gone, its calls get the error GNOME gives for an object that
// went.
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
    void answerMoves(bool on) { answeringMoves_ = on; }
    void loseSession(bool gone) { sessionGone_ = gone; }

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
        return static_cast<StandIn*>(self)->sessionReply(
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
        return static_cast<StandIn*>(self)->sessionReply(
            m, nameOf(keysym) + (down ? " down" : " up"),
            [m] { return sd_bus_reply_method_return(m, ""); });
    }
    static int button(sd_bus_message* m, void* self, sd_bus_error*) {
        std::int32_t button = 0;
        int down = 0;
        sd_bus_message_read(m, "ib", &button, &down);
        return static_cast<StandIn*>(self)->sessionReply(
            m, std::string("button ") + (down ? "down" : "up"),
            [m] { return sd_bus_reply_method_return(m, ""); });
    }
    static int motion(sd_bus_message* m, void* self, sd_bus_error*) {
        return static_cast<StandIn*>(self)->sessionReply(
            m, "motion", [m] { return sd_bus_reply_method_return(m, ""); });
    }
    static int move(sd_bus_message* m, void* self, sd_bus_error*) {
        std::int32_t x = 0;
        std::int32_t y = 0;
        sd_bus_message_read(m, "ii", &x, &y);
        auto* standIn = static_cast<StandIn*>(self);
        standIn->note("move " + std::to_string(x) + " " + std::to_string(y));
        return standIn->answeringMoves_ ? sd_bus_reply_method_return(m, "") : 1;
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

    void note(const std::string& call) {
        std::lock_guard lock(mutex_);
        calls_.push_back(call);
    }

    template <typename Reply>
    int reply(sd_bus_message*, const std::string& call, Reply send) {
        note(call);
        // Left unanswered, the caller waits for its deadline.
        return answering_ ? send() : 1;
    }

    template <typename Reply>
    int sessionReply(sd_bus_message* m, const std::string& call, Reply send) {
        if (sessionGone_) {
            note(call + " (gone)");
            return sd_bus_reply_method_errorf(m, SD_BUS_ERROR_UNKNOWN_METHOD,
                                              "Object does not exist at path \u201c%s\u201d",
                                              kSessionPath);
        }
        return reply(m, call, send);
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
    std::atomic<bool> answeringMoves_{true};
    std::atomic<bool> sessionGone_{false};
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

    void open(MutterRemoteDesktopSink::Timing timing = MutterRemoteDesktopSink::kTiming) {
        std::string reason;
        const std::string address = bus_->address();
        sink_ = test::SinkOnLoop::open(
            [address, timing](runloop::Executor& loop, std::string& whyNot) {
                return MutterRemoteDesktopSink::open(address, loop, loop, whyNot, timing);
            },
            reason);
        ASSERT_NE(sink_, nullptr) << reason;
        // The session's start: CreateSession, Start and the key typing nothing.
        expectCalls({"CreateSession", "Start", "Shift_L down", "Shift_L up"});
    }

    // The calls made since the last look, once there are as many as wanted.
    Calls calls(std::size_t wanted) {
        test::eventually(
            [&] {
                auto more = standIn_->take();
                seen_.insert(seen_.end(), more.begin(), more.end());
                return seen_.size() >= wanted;
            },
            kPatience);
        return std::exchange(seen_, {});
    }
    void expectCalls(const Calls& wanted) { EXPECT_EQ(calls(wanted.size()), wanted); }
    // Waits for these calls one after the other; true once they came.
    bool callsThrough(const Calls& wanted) {
        Calls all;
        return test::eventually(
            [&] {
                auto more = standIn_->take();
                all.insert(all.end(), more.begin(), more.end());
                return !std::ranges::search(all, wanted).empty();
            },
            kPatience);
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
    std::unique_ptr<test::SinkOnLoop> sink_;
    Calls seen_;
};

TEST_F(MutterRemoteDesktopSinkTest, ModifiersAreHeldAsOnX) {
    open();
    // A held key keeps its Shift down until its key-up; a key pressed
    // meanwhile goes out with it.
    sink_->keyDown(kKeyA, kShiftFlag);
    sink_->keyDown(kKeyB, kShiftFlag);
    sink_->keyUp(kKeyA, kShiftFlag);
    sink_->keyUp(kKeyB, kShiftFlag);
    expectCalls({"Shift_L down", "a down", "b down", "a up", "b up", "Shift_L up"});

    // A click with Command held only around it; a Command key the caller
    // holds is not pressed twice, and stays down until its own key-up.
    sink_->mouseDown({3, 4}, kCommandFlag);
    sink_->mouseUp({3, 4}, kCommandFlag);
    sink_->keyDown(kKeyCommand, 0);
    sink_->keyDown(kKeyA, kCommandFlag);
    sink_->keyUp(kKeyA, kCommandFlag);
    sink_->keyUp(kKeyCommand, 0);
    expectCalls({"move 3 4", "motion", "Control_L down", "button down", "Control_L up", "move 3 4",
                 "motion", "Control_L down", "button up", "Control_L up", "Control_L down",
                 "a down", "a up", "Control_L up"});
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
    ASSERT_TRUE(test::eventually([&] { return ownerOf(*stranger) == unique; }, kPatience));
    log::Capture capture;
    open();

    sink_->mouseDown({3, 4}, 0);
    sink_->mouseUp({3, 4}, 0);
    EXPECT_TRUE(test::eventually([&] { return capture.contains("which is not GNOME Shell"); },
                                 kPatience))
        << capture.all();
    EXPECT_EQ(standIn_->take(), Calls{});
    while (sd_bus_process(stranger->bus(), nullptr) > 0) {
    }
    EXPECT_EQ(calls, 0) << "the stranger was asked";

    ASSERT_GE(sd_bus_release_name(stranger->bus(), shell_extension::kBusName), 0);
    startShell();
    sink_->mouseDown({3, 4}, 0);
    EXPECT_TRUE(callsThrough({"move 3 4", "motion", "button down"}));
}


// However the session ends, a new one is opened, said in a line each, and
// nothing of the old one is held: the A that was down went with it, and B
// goes without its Shift.
TEST_F(MutterRemoteDesktopSinkTest, ASessionThatEndsIsOpenedAgainWithNothingHeld) {
    struct Case {
        const char* how;
        std::function<void(StandIn&)> end;
        // Whether the stand-in refuses each tap sent after the end, as
        // mutter does once the session's object is gone.
        bool tapsRefused;
    };
    const Case cases[] = {
        {"mutter closes it", [](StandIn& standIn) { standIn.closeSession(); }, false},
        {"its object is gone", [](StandIn& standIn) { standIn.loseSession(true); }, true},
    };
    for (const auto& [how, end, tapsRefused] : cases) {
        log::Capture log;
        open();
        sink_->keyDown(kKeyA, kShiftFlag);
        expectCalls({"Shift_L down", "a down"});
        end(*standIn_);
        // Keys go on until the sink has heard of it, then wait for the next
        // session.
        std::uint64_t sent = 0;
        test::eventually(
            [&] {
                sink_->keyDown(kKeyB, 0);
                sink_->keyUp(kKeyB, 0);
                sent += 2;
                return log.contains("asking again in 1 s");
            },
            kPatience);
        standIn_->loseSession(false);
        EXPECT_TRUE(callsThrough({"CreateSession", "Start", "Shift_L down", "Shift_L up"})) << how;
        EXPECT_TRUE(test::eventually(
            [&] { return log.contains("events: the desktop answered after"); }, kPatience))
            << how << ": " << log.all();
        sink_->keyDown(kKeyB, 0);
        sink_->keyUp(kKeyB, 0);
        sink_->keyUp(kKeyA, kShiftFlag);
        expectCalls({"b down", "b up"});
        EXPECT_TRUE(log.contains(std::string(how) == "mutter closes it"
                                     ? "mutter closed GNOME's remote desktop session"
                                     : "Object does not exist at path"))
            << log.all();
        sink_.reset();
        standIn_->take();
        // Not one of the taps into the lost session reached it, and the
        // lines count each of them, once.
        if (tapsRefused) {
            EXPECT_EQ(countedInAll(log.all()), sent) << how << ": " << log.all();
        }
    }
}

// A mutter that stops answering holds no event for longer than the
// deadline, in all: the taps go on at once, the session is given up and
// asked for again with back-off, and once mutter answers keys go again.
TEST_F(MutterRemoteDesktopSinkTest, ASilentMutterHoldsNoEventAndIsAskedAgainWithBackoff) {
    log::Capture log;
    open(kShortDeadline);
    standIn_->answer(false);
    const auto before = std::chrono::steady_clock::now();
    for (int i = 0; i < kTapsWhileSilent; ++i) {
        sink_->keyDown(kKeyA, 0);
        sink_->keyUp(kKeyA, 0);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - before, kShortDeadline.callDeadline)
        << "no tap waits for an answer";
    ASSERT_TRUE(test::eventually([&] { return log.contains("asking again in 1 s"); }, kPatience))
        << log.all();
    // Asked again after 1 s: the question goes unanswered too, and no new
    // line says the same loss again.
    ASSERT_TRUE(callsThrough({"CreateSession"}));
    standIn_->answer(true);
    ASSERT_TRUE(test::eventually([&] { return log.contains("answered after"); }, kPatience))
        << log.all();
    const std::string all = log.all();
    EXPECT_EQ(all.find("asking again"), all.rfind("asking again")) << all;
    standIn_->take();
    sink_->keyDown(kKeyB, 0);
    sink_->keyUp(kKeyB, 0);
    EXPECT_TRUE(callsThrough({"b down", "b up"}));
}

// An extension that does not answer costs one deadline, then is asked again
// only after a wait; meanwhile keys go on, mouse events at a point are
// dropped (said once, as it is), and a button already down still goes up.
TEST_F(MutterRemoteDesktopSinkTest, ASilentExtensionIsAskedAgainOnlyAfterAWait) {
    log::Capture log;
    open(kShortDeadline);
    sink_->mouseDown({3, 4}, 0);
    expectCalls({"move 3 4", "motion", "button down"});
    standIn_->answerMoves(false);
    sink_->mouseUp({5, 6}, 0);
    sink_->mouseDown({7, 8}, 0);
    sink_->keyDown(kKeyA, 0);
    sink_->keyUp(kKeyA, 0);
    expectCalls({"move 5 6", "button up", "a down", "a up"});
    EXPECT_TRUE(
        log.contains("did not move the pointer (no answer within 500 ms); it is asked "
                     "again in 1 s"))
        << log.all();
    standIn_->answerMoves(true);
    ASSERT_TRUE(test::eventually(
        [&] {
            sink_->mouseMove({9, 9}, 0);
            return log.contains("answers again");
        },
        kPatience))
        << log.all();
    const Calls moves = calls(1);
    EXPECT_LE(std::ranges::count(moves, "move 9 9"), 2) << "asked again only after the wait";
}

// GNOME shows its screen-sharing indicator while a session is open: an idle
// session closes, and the next key opens a new one and arrives.
TEST_F(MutterRemoteDesktopSinkTest, AnIdleSessionClosesAndTheNextKeyOpensAnother) {
    open(kShortIdle);
    sink_->keyDown(kKeyA, 0);
    sink_->keyUp(kKeyA, 0);
    expectCalls({"a down", "a up", "Stop"});
    sink_->keyDown(kKeyB, 0);
    sink_->keyUp(kKeyB, 0);
    expectCalls({"CreateSession", "Start", "Shift_L down", "Shift_L up", "b down", "b up"});
}

TEST_F(MutterRemoteDesktopSinkTest, WithoutRemoteDesktopTheReasonSaysWhatWillNotWork) {
    standIn_.reset();
    runloop::Executor loop;
    std::string reason;
    EXPECT_EQ(MutterRemoteDesktopSink::open(bus_->address(), loop, loop, reason), nullptr);
    EXPECT_NE(reason.find("keys and mouse events cannot reach"), std::string::npos) << reason;
    EXPECT_NE(reason.find("org.gnome.Mutter.RemoteDesktop"), std::string::npos) << reason;

    EXPECT_EQ(MutterRemoteDesktopSink::open("unix:path=" + (folder_ / "none").string(), loop, loop,
                                            reason),
              nullptr);
    EXPECT_NE(reason.find("cannot be reached"), std::string::npos) << reason;
}

}  // namespace mutter_remote_desktop_sink_test
}  // namespace vnl::gnome
