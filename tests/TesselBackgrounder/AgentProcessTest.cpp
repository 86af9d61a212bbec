// The agent as a program: one per user (a second copy of another file that
// finds the port taken leaves the mark that asks for it once the first
// stops), ended cleanly by its signals, and a successor after a crash takes
// over the port; what its relay's lines held back is told as it ends. Run
// headless, without a MIDI service or an accessibility bus: the agent goes on
// without them.

#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "VNLCommon/MessageCodes.h"
#include "VNLCommon/VNL_KeyStrings.h"
#include "platform/log/Log.h"
#include "platform/prefs/FileDomain.h"
#include "tests/TesselBackgrounder/RelayPreferences.h"
#include "tests/fixtures/LoopbackClient.h"
#include "tests/fixtures/ScopedEnv.h"
#include "tests/fixtures/servers/ChildProcess.h"
#include "tests/platform/ports/PortFixture.h"
#include "tests/support/DropLines.h"
#include "tests/support/LimitedLines.h"

namespace {

using namespace std::chrono_literals;
using vnl::test::ChildProcess;

class AgentProcessTest : public vnl::ports::PortFixture {
  protected:
    AgentProcessTest() {
        // Nothing outside the test is reached: no X display, no session bus,
        // and a MIDI server that cannot be started.
        unsetenv("DISPLAY");
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        setenv("VNL_MIDI_SERVER", "/nonexistent/midi-server", 1);
    }

    std::unique_ptr<ChildProcess> startAgent() {
        auto agent = std::make_unique<ChildProcess>(std::vector<std::string>{VNL_AGENT_PROGRAM});
        EXPECT_TRUE(vnl::test::eventually(
            [] {
                return vnl::ports::RemotePort::lookup(
                           vnl::common::VNL_TesselServerCFMessagePortName)
                           .status == vnl::ports::Status::Ok;
            },
            10s));
        return agent;
    }

    // No stored keysets of the user's own: the agent opens no relay.
    vnl::test::ScopedEnv config_{"XDG_CONFIG_HOME", (portFolder().parent_path() / "config")};
    vnl::test::ScopedEnv state_{"XDG_STATE_HOME", (portFolder().parent_path() / "state")};
    const std::filesystem::path mark_ = portFolder().parent_path() / "state" / "vnl" / "resume-agent";

    // The exit status after the signal, -1 when it did not end by itself.
    static int endWith(ChildProcess& agent, int signal) {
        kill(agent.pid(), signal);
        return agent.join();
    }
};

TEST_F(AgentProcessTest, ASecondAgentQuitsAtOnce) {
    auto first = startAgent();
    ChildProcess second({VNL_AGENT_PROGRAM});
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(second.join(), 1);
    // Generous: a sanitized program starting on a loaded machine takes seconds;
    // an agent that waited for the first one would never end.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);
    EXPECT_EQ(vnl::ports::RemotePort::lookup(vnl::common::VNL_TesselServerCFMessagePortName).status,
              vnl::ports::Status::Ok);
    EXPECT_FALSE(std::filesystem::exists(mark_));
}

TEST_F(AgentProcessTest, AnotherCopyThatFindsThePortTakenLeavesTheMark) {
    auto first = startAgent();
    const std::filesystem::path copy = portFolder().parent_path() / "TesselBackground";
    std::filesystem::copy_file(VNL_AGENT_PROGRAM, copy);
    ChildProcess second({copy.string()});
    EXPECT_EQ(second.join(), 1);
    std::ifstream in(mark_);
    std::string named;
    EXPECT_TRUE(std::getline(in, named));
    EXPECT_EQ(named, copy.string());
}

TEST_F(AgentProcessTest, EndsCleanlyOnEachOfItsSignals) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        auto agent = startAgent();
        EXPECT_EQ(endWith(*agent, signal), 0) << strsignal(signal);
    }
}

std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Twelve connections a millisecond apart to a relay, and the agent ended
// 0.3 s after the first: the connection lines its limit held back are told
// as it ends, under the relay's name, and so is every byte the clients sent.
TEST_F(AgentProcessTest, ARelaysLinesHeldBackAreToldWhenTheAgentEnds) {
    constexpr std::size_t kConnections = 12;
    const std::uint16_t port = vnl::test::LoopbackClient::freePort();
    auto domain = vnl::prefs::FileDomain::open(vnl::common::VNL_PreferencesDomain);
    ASSERT_TRUE(domain && domain->write(vnl::agent_tests::RelayPreferences(
                              {{.signature = "Edit", .targetID = "Edit", .port = port}})));
    const std::filesystem::path logFile = portFolder().parent_path() / "agent.log";
    vnl::test::ScopedEnv copied(vnl::log::kStderrCopyEnv, "1");
    auto agent = std::make_unique<ChildProcess>(std::vector<std::string>{VNL_AGENT_PROGRAM},
                                                std::vector<int>{}, logFile.string());
    const std::string relay = "relay 'Edit' (port " + std::to_string(port) + ")";
    ASSERT_TRUE(vnl::test::eventually(
        [&] { return ReadAll(logFile).find(relay + " listening") != std::string::npos; }, 20s))
        << ReadAll(logFile);

    const vnl::test::LoopbackClient::Bytes message{0xBF, 0x12, 0x05};
    std::vector<std::unique_ptr<vnl::test::LoopbackClient>> clients;
    const auto first = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < kConnections; ++i) {
        clients.push_back(std::make_unique<vnl::test::LoopbackClient>(port));
        ASSERT_TRUE(clients.back()->send(message));
        std::this_thread::sleep_for(1ms);
    }
    // Each replaced one reads the end of its stream: then all were served.
    for (std::size_t i = 0; i + 1 < kConnections; ++i)
        ASSERT_TRUE(clients[i]->closedByPeer(20s)) << "connection " << i << " was not replaced";
    // Well within the limit's second, on an idle machine.
    std::this_thread::sleep_until(first + 300ms);
    EXPECT_EQ(endWith(*agent, SIGTERM), 0);

    const std::string log = ReadAll(logFile);
    const std::uint64_t told = vnl::test_support::LimitedLinesTold(
        log, relay, R"(127\.0\.0\.1:\d+ (connected|replaces))");
    EXPECT_EQ(told, kConnections) << log;
    EXPECT_EQ(vnl::test_support::DroppedAsLogged(log, relay, "byte(s) for the unit"),
              kConnections * message.size())
        << log;
}

TEST_F(AgentProcessTest, TheNextAgentTakesOverTheSocketOfACrashedOne) {
    auto crashed = startAgent();
    kill(crashed->pid(), SIGKILL);
    crashed->join();
    auto next = startAgent();
    EXPECT_EQ(endWith(*next, SIGTERM), 0);
}

}  // namespace
