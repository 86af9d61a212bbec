// The agent program end to end on a private desktop: Xvfb with a test window
// manager naming the front application, a private accessibility bus, the Qt
// test window, and the driver's requests sent to the agent's port.

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iostream>
#include <sstream>

#include <gtest/gtest.h>

#include "VNLCommon/MessageCodes.h"
#include "VNLCommon/MessageTable.h"
#include "VNLCommon/VNL_KeyStrings.h"
#include "VNLCommon/VNL_RemoteMessaging.h"
#include "platform/ports/RemotePort.h"
#include "platform/prefs/FileDomain.h"
#include "tests/TesselBackgrounder/RelayPreferences.h"
#include "tests/TesselBackgrounder/WatchedRequest.h"
#include "tests/fixtures/Eventually.h"
#include "tests/fixtures/LoopbackClient.h"
#include "tests/fixtures/servers/AccessibilityBus.h"
#include "tests/fixtures/servers/ChildProcess.h"
#include "tests/fixtures/servers/XvfbServer.h"

// Named before Xlib's macro of the same name exists.
using PortStatus = vnl::ports::Status;

// Last: Xlib defines macros (Status, None) that other headers use as names.
#include "tests/fixtures/desktop/TestWindowManager.h"

namespace agent_accessibility_test {

using namespace std::chrono_literals;
using vnl::ports::RemotePort;
using vnl::test::ChildProcess;
namespace message = vnl::common::message;

constexpr int kReadyFd = 3;

// The process the agent started to speak to AT-SPI; -1 while it has none.
pid_t helperOf(pid_t agent) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line))
            continue;
        // pid (name) state ppid: the name may hold spaces, the last ')' ends it.
        std::istringstream rest(line.substr(line.rfind(')') + 1));
        char state = 0;
        pid_t parent = 0;
        if (rest >> state >> parent && parent == agent && state != 'Z')
            return static_cast<pid_t>(std::stoi(entry.path().filename()));
    }
    return -1;
}

// A window request as the driver sends it, waiting as long as the driver
// waits: NoReply is the agent's answer that it has none, TimedOut that it
// did not answer within that bound.
PortStatus askForWindow(RemotePort& port, const std::string& title = "Test Window") {
    const auto* info = vnl::common::FindMessage(message::kWindowPosition,
                                                vnl::common::Program::Driver);
    vnl::common::SWindowRequestSpec window(title, true);
    auto reply = port.request(message::kWindowPosition, window.Serialize(), info->sendTimeout,
                              info->replyTimeout);
    return reply.unanswered ? PortStatus::TimedOut : reply.status;
}

class AgentAccessibilityTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!vnl::test::XvfbServer::available() || !vnl::test::AccessibilityBus::available())
            GTEST_SKIP() << "needs Xvfb, dbus-daemon and at-spi2-core";
        xvfb_ = std::make_unique<vnl::test::XvfbServer>();
        ASSERT_FALSE(xvfb_->display().empty());
        setenv("DISPLAY", xvfb_->display().c_str(), 1);
        bus_ = std::make_unique<vnl::test::AccessibilityBus>();
        ASSERT_TRUE(bus_->ready());
        setenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1", 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        setenv("VNL_MIDI_SERVER", "/nonexistent/midi-server", 1);
        window_ = std::make_unique<ChildProcess>(std::vector<std::string>{VNL_AX_TEST_WINDOW},
                                                 std::vector<int>{kReadyFd});
        ASSERT_EQ(window_->readLine(kReadyFd, 10s), "ready");
        // The window manager names the test window's application as the one in front.
        manager_ = std::make_unique<vnl::test::TestWindowManager>(xvfb_->display());
        ASSERT_TRUE(manager_->ok());
        manager_->activate(
            manager_->open({"ax_test_window", "AxTestWindow", "", "", window_->pid()}));
        ASSERT_NO_FATAL_FAILURE(startAgent());
    }

    void startAgent() {
        port_.reset();
        agent_ = std::make_unique<ChildProcess>(std::vector<std::string>{VNL_AGENT_PROGRAM});
        ASSERT_TRUE(vnl::test::eventually(
            [&] {
                port_ = RemotePort::lookup(vnl::common::VNL_TesselServerCFMessagePortName).port;
                return port_ != nullptr;
            },
            10s));
    }

    void TearDown() override {
        port_.reset();
        agent_.reset();
        manager_.reset();
        window_.reset();
        bus_.reset();
        xvfb_.reset();
    }

    // The reply, once the agent has the application's elements (it registers
    // with the accessibility bus a little after its windows show).
    std::optional<vnl::ports::Bytes> ask(std::uint32_t code, vnl::common::SMessageSpec& request) {
        std::optional<vnl::ports::Bytes> answer;
        vnl::test::eventually(
            [&] {
                auto reply = port_->request(code, request.Serialize(), 1s, 1s);
                if (reply.status == PortStatus::Ok)
                    answer = reply.bytes;
                return answer.has_value();
            },
            10s);
        return answer;
    }

    std::unique_ptr<vnl::test::XvfbServer> xvfb_;
    std::unique_ptr<vnl::test::AccessibilityBus> bus_;
    std::unique_ptr<ChildProcess> window_;
    std::unique_ptr<vnl::test::TestWindowManager> manager_;
    std::unique_ptr<ChildProcess> agent_;
    std::unique_ptr<RemotePort> port_;
};

TEST_F(AgentAccessibilityTest, AnswersFromTheFrontApplicationsAccessibilityTree) {
    vnl::common::SOneIntSpec field(10);
    auto text = ask(message::kElementStringAsInt, field);
    ASSERT_TRUE(text);
    vnl::common::SOneIntSpec value;
    ASSERT_TRUE(value.Deserialize(*text));
    EXPECT_EQ(value.value, 42u);

    vnl::common::SOneIntSpec group(13);
    auto selected = ask(message::kRadioGroupValue, group);
    ASSERT_TRUE(selected && value.Deserialize(*selected));
    EXPECT_EQ(value.value, 1u);

    vnl::common::SWindowRequestSpec window("Test Window", true);
    auto frame = ask(message::kWindowPosition, window);
    vnl::common::SPointSizeSpec size;
    ASSERT_TRUE(frame && size.Deserialize(*frame));
    EXPECT_EQ(std::vector({size.x, size.y, size.width, size.height}),
              std::vector({50, 60, 300, 320}));

    vnl::common::SOneIntSpec missing(99);
    EXPECT_EQ(port_->request(message::kElementValue, missing.Serialize(), 1s, 1s).status,
              PortStatus::NoReply);

    kill(agent_->pid(), SIGTERM);
    EXPECT_EQ(agent_->join(), 0);
}

// A GTK application hands its elements to libatspi in a reply that arrives
// while another call waits; answering it once made libatspi wait on itself
// for good.
TEST_F(AgentAccessibilityTest, AnswersAboutAGtkApplication) {
    if (!ChildProcess::onPath("zenity"))
        GTEST_SKIP() << "needs zenity, a GTK application";
    setenv("GDK_BACKEND", "x11", 1);
    ChildProcess gtk(
        {"zenity", "--entry", "--title=Tessel GTK Window", "--text=The entry's label"});
    manager_->activate(manager_->open({"zenity", "Zenity", "", "", gtk.pid()}));
    vnl::common::SWindowRequestSpec window("Tessel GTK", true);
    auto frame = ask(message::kWindowPosition, window);
    vnl::common::SPointSizeSpec size;
    ASSERT_TRUE(frame && size.Deserialize(*frame));
    EXPECT_GT(size.width, 0);
    EXPECT_GT(size.height, 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(askForWindow(*port_, "Tessel GTK"), PortStatus::Ok);
    }
}

// What blocks for good inside libatspi is out of the agent's reach; a helper
// stopped with SIGSTOP stands for it, an application stopped so for one that
// never answers.
TEST_F(AgentAccessibilityTest, AnswersWithinItsBoundAndEndsOnSigtermWhateverAccessibilityWaitsOn) {
    constexpr int kRounds = 3;
    constexpr auto kEndBound = 1s;
    vnl::common::SWindowRequestSpec window("Test Window", true);
    vnl::common::SOneIntSpec none(0);
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        if (round > 0) {
            ASSERT_NO_FATAL_FAILURE(startAgent());
        }
        ASSERT_TRUE(ask(message::kWindowPosition, window));

        kill(window_->pid(), SIGSTOP);
        EXPECT_EQ(askForWindow(*port_), PortStatus::NoReply);
        kill(window_->pid(), SIGCONT);

        pid_t stuck = helperOf(agent_->pid());
        ASSERT_GT(stuck, 0);
        kill(stuck, SIGSTOP);
        EXPECT_EQ(askForWindow(*port_), PortStatus::NoReply);
        // Meanwhile what needs no accessibility is served.
        EXPECT_EQ(port_->request(message::kGlobalMouse, none.Serialize(), 1s, 1s).status,
                  PortStatus::Ok);
        EXPECT_TRUE(vnl::test::eventually(
            [&] {
                pid_t helper = helperOf(agent_->pid());
                return helper > 0 && helper != stuck;
            },
            10s));
        EXPECT_TRUE(ask(message::kWindowPosition, window));

        // A signal to end while a request waits on a stuck helper.
        kill(helperOf(agent_->pid()), SIGSTOP);
        auto waiting = std::async(std::launch::async, [&] { return askForWindow(*port_); });
        auto signalled = std::chrono::steady_clock::now();
        EXPECT_EQ(agent_->stop(), 0);
        EXPECT_LT(std::chrono::steady_clock::now() - signalled, kEndBound);
        waiting.get();
    }
}

// A call into an X server that stopped answering never returns, and holds
// the agent's loop: the signal to end still ends the agent within a second.
TEST_F(AgentAccessibilityTest, EndsOnSigtermWhileTheXServerDoesNotAnswer) {
    constexpr auto kEndBound = 1s;
    vnl::common::SOneIntSpec none(0);
    ASSERT_EQ(port_->request(message::kGlobalMouse, none.Serialize(), 1s, 1s).status,
              PortStatus::Ok);
    kill(xvfb_->pid(), SIGSTOP);
    auto asked = std::async(std::launch::async, [&] {
        return port_->request(message::kGlobalMouse, none.Serialize(), 1s, 1s).unanswered;
    });
    // Answered at once, the agent would not be held: it is, once the driver
    // gives up waiting.
    EXPECT_TRUE(asked.get());
    auto signalled = std::chrono::steady_clock::now();
    EXPECT_EQ(agent_->stop(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - signalled, kEndBound);
    kill(xvfb_->pid(), SIGCONT);
}

// A window request waiting on a hung application, or on a stopped helper,
// holds nothing else: a pointer request and a relay's new connection made
// meanwhile are served at once, and the window request is answered "no
// reply" within its own bound.
TEST_F(AgentAccessibilityTest, ServesThePointerAndARelayWhileAWindowRequestWaits) {
    // Far below what the waiting request takes (0.75 s): a bound for failure.
    constexpr auto kServed = 250ms;
    const auto* info = vnl::common::FindMessage(message::kWindowPosition,
                                                vnl::common::Program::Driver);
    const std::uint16_t relayPort = vnl::test::LoopbackClient::freePort();
    auto domain = vnl::prefs::FileDomain::open(vnl::common::VNL_PreferencesDomain);
    ASSERT_TRUE(domain && domain->write(vnl::agent_tests::RelayPreferences(
                              {{.signature = "Edit", .targetID = "Edit", .port = relayPort}})));
    agent_.reset();
    ASSERT_NO_FATAL_FAILURE(startAgent());
    std::unique_ptr<vnl::test::LoopbackClient> client;
    ASSERT_TRUE(vnl::test::eventually([&] {
        client = std::make_unique<vnl::test::LoopbackClient>(relayPort);
        return client->connected();
    }, 10s));
    vnl::common::SWindowRequestSpec window("Test Window", true);
    vnl::common::SOneIntSpec none(0);

    const struct {
        const char* stuck;
        std::function<pid_t()> pid;
    } cases[] = {{"a hung application", [&] { return window_->pid(); }},
                 {"a stopped helper", [&] { return helperOf(agent_->pid()); }}};
    for (const auto& round : cases) {
        SCOPED_TRACE(round.stuck);
        ASSERT_TRUE(ask(message::kWindowPosition, window));
        const pid_t stopped = round.pid();
        ASSERT_GT(stopped, 0);
        kill(stopped, SIGSTOP);
        vnl::agent_tests::WatchedRequest waiting(vnl::common::VNL_TesselServerCFMessagePortName,
                                                 message::kWindowPosition, window.Serialize());
        ASSERT_TRUE(waiting.sent());
        ASSERT_TRUE(vnl::test::eventually([&] { return waiting.read(); }));
        const auto asked = std::chrono::steady_clock::now();

        EXPECT_EQ(port_->request(message::kGlobalMouse, none.Serialize(), 1s, 1s).status,
                  PortStatus::Ok);
        const auto pointerTook = std::chrono::steady_clock::now() - asked;
        auto next = std::make_unique<vnl::test::LoopbackClient>(relayPort);
        const auto connected = std::chrono::steady_clock::now();
        // Served: the new connection has replaced the old one.
        EXPECT_TRUE(client->closedByPeer(1s));
        const auto relayTook = std::chrono::steady_clock::now() - connected;
        EXPECT_FALSE(waiting.answer(0ms)) << "the window request was answered first";
        EXPECT_LT(pointerTook, kServed);
        EXPECT_LT(relayTook, kServed);
        std::cout << round.stuck << ": pointer answered in "
                  << std::chrono::duration<double, std::milli>(pointerTook).count()
                  << " ms, relay connection served in "
                  << std::chrono::duration<double, std::milli>(relayTook).count() << " ms\n";

        EXPECT_EQ(waiting.answer(info->replyTimeout), PortStatus::NoReply);
        kill(stopped, SIGCONT);
        client = std::move(next);
    }
}

// The agent opens its port only once it can serve it: a request sent as
// soon as the port can be found is answered within the driver's wait, however
// long the start takes (here, many installed applications to read).
TEST_F(AgentAccessibilityTest, ARequestSentAsSoonAsThePortIsThereIsAnswered) {
    constexpr int kApplications = 3000;
    port_.reset();
    agent_.reset();
    const std::filesystem::path entries =
        std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "applications";
    std::filesystem::create_directories(entries);
    for (int i = 0; i < kApplications; ++i) {
        std::ofstream(entries / ("app" + std::to_string(i) + ".desktop"))
            << "[Desktop Entry]\nType=Application\nName=Application " << i << "\nExec=true\n";
    }
    agent_ = std::make_unique<ChildProcess>(std::vector<std::string>{VNL_AGENT_PROGRAM});
    ASSERT_TRUE(vnl::test::eventually(
        [&] {
            port_ = RemotePort::lookup(vnl::common::VNL_TesselServerCFMessagePortName).port;
            return port_ != nullptr;
        },
        60s));
    EXPECT_NE(askForWindow(*port_), PortStatus::TimedOut);
    vnl::common::SOneIntSpec none(0);
    EXPECT_EQ(port_->request(message::kGlobalMouse, none.Serialize(), 1s, 1s).status,
              PortStatus::Ok);
}

}  // namespace agent_accessibility_test
