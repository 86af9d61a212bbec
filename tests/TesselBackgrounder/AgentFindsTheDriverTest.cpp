// The agent and the driver find each other whatever starts first, with the
// real programs: the agent started before any MIDI server (and unable to
// start one) tells the driver its interface language as soon as a
// midi-server with the driver comes up, and again after that server was
// killed and another one started. Measured between the server log's own
// lines, so a slow start of the server itself on a loaded machine does not
// count against the agent.

#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "VNLCommon/MessageCodes.h"
#include "VNLCommon/VNL_KeyStrings.h"
#include "platform/midi/ServerControl.h"
#include "platform/plist/Value.h"
#include "platform/ports/RemotePort.h"
#include "platform/prefs/FileDomain.h"
#include "tests/fixtures/Eventually.h"
#include "tests/fixtures/ScopedEnv.h"
#include "tests/fixtures/servers/ChildProcess.h"
#include "tests/fixtures/unit_simulator/UnitSimulator.h"
#include "tests/support/PrivateXdgFolders.h"

namespace agent_finds_the_driver_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using vnl::test::ChildProcess;

// A loaded machine can take many seconds to start a sanitized server.
constexpr auto kPatience = 60s;
// From the driver's start to the agent's language at the driver.
constexpr double kFoundWithinSeconds = 2.0;
constexpr auto kServerLater = 4s;

constexpr char kDriverStarted[] = "midi-server: started the driver";
constexpr char kLanguageHeard[] = "The agent's interface language is";
constexpr char kAgentLooking[] = "it joins the first that does";
constexpr char kAgentLostServer[] = "it joins the next that starts";

std::string readAll(const fs::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The time of the first line holding `text`, in seconds, from the stamp the
// log puts in front of every line ("2026-03-01 14:05:09.123 ...").
std::optional<double> stampOf(const std::string& log, std::string_view text) {
    const auto at = log.find(text);
    if (at == std::string::npos) {
        return std::nullopt;
    }
    const auto lineStart = log.rfind('\n', at);
    const std::string line = log.substr(lineStart == std::string::npos ? 0 : lineStart + 1);
    std::tm when{};
    int milliseconds = 0;
    if (std::sscanf(line.c_str(), "%d-%d-%d %d:%d:%d.%d", &when.tm_year, &when.tm_mon,
                    &when.tm_mday, &when.tm_hour, &when.tm_min, &when.tm_sec,
                    &milliseconds) != 7) {
        return std::nullopt;
    }
    when.tm_year -= 1900;
    when.tm_mon -= 1;
    when.tm_isdst = -1;
    return static_cast<double>(std::mktime(&when)) + milliseconds / 1000.0;
}

class AgentFindsTheDriverTest : public ::testing::Test {
  protected:
    AgentFindsTheDriverTest() {
        const fs::path drivers = folders_.data() / "vnl/MIDI Drivers";
        fs::create_directories(drivers);
        fs::copy_file(VNL_DRIVER_PLUGIN, drivers / "TesselEthernetMIDIDriver.so");
        // The driver dials the simulator and nothing else.
        vnl::plist::Dict preferences;
        preferences.set(vnl::common::VNL_Key_IPAddress, "127.0.0.1");
        preferences.set(vnl::common::VNL_Key_EthernetPort, std::int32_t{unit_.port()});
        auto domain = vnl::prefs::FileDomain::open(vnl::common::VNL_PreferencesDomain);
        EXPECT_TRUE(domain && domain->write(preferences));
    }

    fs::path logFile(const std::string& name) const { return folders_.state() / (name + ".log"); }

    bool logHolds(const std::string& name, std::string_view text, std::chrono::seconds within) {
        return vnl::test::eventually(
            [&] { return readAll(logFile(name)).find(text) != std::string::npos; }, within);
    }

    std::unique_ptr<ChildProcess> startServer(const std::string& name) {
        return std::make_unique<ChildProcess>(std::vector<std::string>{VNL_MIDI_SERVER},
                                              std::vector<int>{}, logFile(name).string());
    }

    // The agent's language reached the server's driver: how long after the
    // driver started, by the server's own log.
    void expectLanguageSoonAfterTheDriversStart(const std::string& server) {
        ASSERT_TRUE(logHolds(server, kLanguageHeard, kPatience))
            << "the driver never heard the agent's language\nserver:\n"
            << readAll(logFile(server)) << "agent:\n"
            << readAll(logFile("agent"));
        const std::string log = readAll(logFile(server));
        const auto started = stampOf(log, kDriverStarted);
        const auto heard = stampOf(log, kLanguageHeard);
        ASSERT_TRUE(started && heard) << log;
        const double after = *heard - *started;
        std::cout << server << ": the agent's language reached the driver " << after
                  << " s after the driver started\n";
        EXPECT_LT(after, kFoundWithinSeconds) << log;
    }

    vnl::test_support::PrivateXdgFolders folders_;
    vnl::fixtures::UnitSimulator unit_;
    vnl::test::ScopedEnv stampedLog_{"VNL_LOG_TO_STDERR", "1"};
    // The agent cannot start a server of its own: it must find one.
    vnl::test::ScopedEnv noServer_{vnl::midi::kServerProgramEnv, "/nonexistent/midi-server"};
    vnl::test::ScopedEnv noJackStart_{"JACK_NO_START_SERVER", "1"};
    vnl::test::ScopedEnv noJack_{"JACK_DEFAULT_SERVER", "vnl-none-" + std::to_string(getpid())};
    vnl::test::ScopedEnv systemBus_{"DBUS_SYSTEM_BUS_ADDRESS",
                                    "unix:path=/nonexistent/vnl/system_bus_socket"};
    // Headless: no display, no session bus.
    vnl::test::ScopedEnv sessionBus_{"DBUS_SESSION_BUS_ADDRESS", std::nullopt};
    vnl::test::ScopedEnv display_{"DISPLAY", std::nullopt};
};

TEST_F(AgentFindsTheDriverTest, AnAgentStartedFirstFindsEachServerThatComesUp) {
    ChildProcess agent({VNL_AGENT_PROGRAM}, {}, logFile("agent").string());
    ASSERT_TRUE(logHolds("agent", kAgentLooking, kPatience)) << readAll(logFile("agent"));

    std::this_thread::sleep_for(kServerLater);
    auto first = startServer("first-server");
    expectLanguageSoonAfterTheDriversStart("first-server");

    kill(first->pid(), SIGKILL);
    first->join();
    ASSERT_TRUE(logHolds("agent", kAgentLostServer, kPatience)) << readAll(logFile("agent"));
    auto second = startServer("second-server");
    expectLanguageSoonAfterTheDriversStart("second-server");

    const std::string agentLog = readAll(logFile("agent"));
    EXPECT_EQ(agent.stop(), 0) << agentLog;
}

}  // namespace agent_finds_the_driver_test
