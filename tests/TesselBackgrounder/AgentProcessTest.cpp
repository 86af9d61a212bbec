// The agent as a program: one per user (a second copy of another file that
// finds the port taken leaves the mark that asks for it once the first
// stops), ended cleanly by its signals, and a successor after a crash takes
// over the port. Run headless, without a MIDI service or an accessibility
// bus: the agent goes on without them.

#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "VNLCommon/MessageCodes.h"
#include "tests/fixtures/ScopedEnv.h"
#include "tests/fixtures/servers/ChildProcess.h"
#include "tests/platform/ports/PortFixture.h"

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

TEST_F(AgentProcessTest, TheNextAgentTakesOverTheSocketOfACrashedOne) {
    auto crashed = startAgent();
    kill(crashed->pid(), SIGKILL);
    crashed->join();
    auto next = startAgent();
    EXPECT_EQ(endWith(*next, SIGTERM), 0);
}

}  // namespace
