// The login item as a program: it starts the agent found beside it or in
// the support folder, once, detached; a second launch starts nothing; one
// that finds another copy of the agent running leaves the mark that asks for
// its own agent once that one stops; without an agent it starts nothing and
// still exits 0. Run headless, without a MIDI service: the agent goes on
// without one.

#include "TesselBackgrounder/Launcher.h"
#include "TesselBackgrounder/ResumeAgentMark.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>

#include "VNLCommon/MessageCodes.h"
#include "tests/fixtures/Bounds.h"
#include "tests/fixtures/ScopedEnv.h"
#include "tests/fixtures/servers/ChildProcess.h"
#include "tests/platform/ports/PortFixture.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using vnl::test::ChildProcess;

// The processes whose parent is this one, by the kernel's short name; ended
// ones not yet waited for count too, as proof that they were started.
std::vector<pid_t> ChildrenNamed(const std::string& name) {
    std::vector<pid_t> found;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line))
            continue;
        // "pid (name) state ppid ..."; the name may hold blanks, so read from its end.
        const auto open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos)
            continue;
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        pid_t parent = 0;
        rest >> state >> parent;
        if (parent == getpid() && line.substr(open + 1, close - open - 1) == name.substr(0, 15))
            found.push_back(std::stoi(line.substr(0, open)));
    }
    return found;
}

class LauncherTest : public vnl::ports::PortFixture {
  protected:
    LauncherTest() {
        // The agent outlives the launcher that started it; as subreaper this
        // test becomes its parent and can end it.
        prctl(PR_SET_CHILD_SUBREAPER, 1);
    }
    ~LauncherTest() override {
        for (pid_t agent : ChildrenNamed(Launcher::kAgentProgram)) {
            kill(agent, SIGTERM);
            waitpid(agent, nullptr, 0);
        }
        prctl(PR_SET_CHILD_SUBREAPER, 0);
        fs::remove_all(home_);
    }

    static fs::path TemporaryFolder() {
        std::string pattern = (fs::temp_directory_path() / "vnl-launcher-XXXXXX").string();
        EXPECT_NE(mkdtemp(pattern.data()), nullptr);
        return pattern;
    }

    // The launcher's exit status.
    static int Launch(const fs::path& launcher) {
        ChildProcess process({launcher.string()});
        return process.join();
    }
    static bool AgentPortUp() {
        return vnl::ports::RemotePort::lookup(vnl::common::VNL_TesselServerCFMessagePortName)
                   .status == vnl::ports::Status::Ok;
    }
    // A launcher alone in a folder of its own, as a login item elsewhere.
    fs::path LonelyLauncher() {
        fs::create_directories(home_ / "bin");
        fs::copy_file(VNL_LAUNCHER_PROGRAM, home_ / "bin" / "TesselLauncher");
        return home_ / "bin" / "TesselLauncher";
    }

    const fs::path home_ = TemporaryFolder();
    // Nothing outside the test is reached: no X display, no session bus, a
    // MIDI server that cannot be started, private data and settings.
    vnl::test::ScopedEnv display_{"DISPLAY", std::nullopt};
    vnl::test::ScopedEnv bus_{"DBUS_SESSION_BUS_ADDRESS", std::nullopt};
    vnl::test::ScopedEnv midi_{"VNL_MIDI_SERVER", "/nonexistent/midi-server"};
    vnl::test::ScopedEnv data_{"XDG_DATA_HOME", home_ / "data"};
    vnl::test::ScopedEnv config_{"XDG_CONFIG_HOME", home_ / "config"};
    vnl::test::ScopedEnv state_{"XDG_STATE_HOME", home_ / "state"};
};

TEST_F(LauncherTest, StartsTheAgentBesideItOnceAndASecondLaunchStartsNothing) {
    EXPECT_EQ(Launch(VNL_LAUNCHER_PROGRAM), 0);
    ASSERT_TRUE(vnl::test::eventually(AgentPortUp, ::vnl::test::kEventBound));
    const auto agents = ChildrenNamed(Launcher::kAgentProgram);
    ASSERT_EQ(agents.size(), 1u);
    EXPECT_EQ(getsid(agents.front()), agents.front());  // detached in a session of its own

    EXPECT_EQ(Launch(VNL_LAUNCHER_PROGRAM), 0);
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(ChildrenNamed(Launcher::kAgentProgram), agents);
}

TEST_F(LauncherTest, StartsTheAgentInTheSupportFolder) {
    const fs::path launcher = LonelyLauncher();
    const fs::path support = home_ / "data" / Launcher::kSupportFolder;
    fs::create_directories(support);
    fs::create_symlink(VNL_AGENT_PROGRAM, support / Launcher::kAgentProgram);
    EXPECT_EQ(Launch(launcher), 0);
    EXPECT_TRUE(vnl::test::eventually(AgentPortUp, ::vnl::test::kEventBound));
    EXPECT_EQ(ChildrenNamed(Launcher::kAgentProgram).size(), 1u);
}

TEST_F(LauncherTest, FindingAnotherCopyOfTheAgentRunningLeavesTheMark) {
    EXPECT_EQ(Launch(VNL_LAUNCHER_PROGRAM), 0);
    ASSERT_TRUE(vnl::test::eventually(AgentPortUp, ::vnl::test::kEventBound));
    const auto agents = ChildrenNamed(Launcher::kAgentProgram);
    const fs::path mark = home_ / "state" / "vnl" / "resume-agent";
    EXPECT_EQ(ResumeAgentMark::Path(), mark);

    // Its own copy runs (also as a link in the support folder): nothing to note.
    const fs::path support = home_ / "data" / Launcher::kSupportFolder;
    fs::create_directories(support);
    fs::create_symlink(VNL_AGENT_PROGRAM, support / Launcher::kAgentProgram);
    const fs::path launcher = LonelyLauncher();
    EXPECT_EQ(Launch(launcher), 0);
    EXPECT_FALSE(fs::exists(mark));

    // Another copy runs in the place of the support folder's own.
    fs::remove(support / Launcher::kAgentProgram);
    fs::copy_file(VNL_AGENT_PROGRAM, support / Launcher::kAgentProgram);
    EXPECT_EQ(Launch(launcher), 0);
    std::ifstream in(mark);
    std::string named;
    EXPECT_TRUE(std::getline(in, named));
    EXPECT_EQ(named, (support / Launcher::kAgentProgram).string());
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(ChildrenNamed(Launcher::kAgentProgram), agents);
}

TEST_F(LauncherTest, WithoutAnAgentStartsNothingAndStillExitsZero) {
    EXPECT_EQ(Launch(LonelyLauncher()), 0);
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(ChildrenNamed(Launcher::kAgentProgram).empty());
    EXPECT_FALSE(AgentPortUp());
}

TEST(LauncherVersionTest, AVersionTooLongToLogIsUnknown) {
    EXPECT_EQ(Launcher::VersionText("0.1"), "0.1");
    EXPECT_EQ(Launcher::VersionText(std::string(31, '9')), std::string(31, '9'));
    EXPECT_EQ(Launcher::VersionText(std::string(32, '9')), "unknown version");
    EXPECT_EQ(Launcher::VersionText(""), "unknown version");
}

}  // namespace
