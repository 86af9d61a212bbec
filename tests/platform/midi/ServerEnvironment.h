#pragma once
// A private world for one midi-server: XDG_RUNTIME_DIR, XDG_STATE_HOME and
// XDG_DATA_HOME in a temporary folder, the drivers folder holding the loopback
// driver (and optionally broken plug-ins), VNL_MIDI_SERVER naming the built
// server, and (unless the test brings its own) no JACK server to be found,
// neither jackd nor PipeWire.
// When it goes it quits the server, ends every server still running that the
// test started (one still starting when the test gave up on it, one a failed
// test never stopped) and removes the folder.

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/midi/ServerControl.h"
#include "tests/platform/midi/MidiTestSupport.h"
#include "tests/platform/midi/TempFolder.h"
#include "tests/support/DetachedChildren.h"

namespace vnl::midi::test {

class ServerEnvironment {
  public:
    explicit ServerEnvironment(bool withBrokenPlugins = false, bool hideJack = true) {
        namespace fs = std::filesystem;
        fs::create_directories(root_ / "run");
        chmod((root_ / "run").c_str(), 0700);
        fs::create_directories(driversFolder());
        setenv("XDG_RUNTIME_DIR", (root_ / "run").c_str(), 1);
        setenv("XDG_STATE_HOME", (root_ / "state").c_str(), 1);
        setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
        setenv(kServerProgramEnv, MIDI_SERVER_PATH, 1);
        setenv("JACK_NO_START_SERVER", "1", 1);
        if (hideJack) {
            // Never reach a JACK server that another test started: PipeWire
            // would be found in the private XDG_RUNTIME_DIR only.
            setenv("JACK_DEFAULT_SERVER", ("vnl-none-" + std::to_string(getpid())).c_str(), 1);
            unsetenv("PIPEWIRE_RUNTIME_DIR");
            unsetenv("PIPEWIRE_REMOTE");
        }
        fs::copy_file(ECHO_DRIVER_PATH, driversFolder() + "/MidiEchoDriver.so");
        if (withBrokenPlugins) {
            fs::copy_file(NO_FACTORY_PLUGIN_PATH, driversFolder() + "/NoFactory.so");
            fs::copy_file(NULL_FACTORY_PLUGIN_PATH, driversFolder() + "/NullFactory.so");
        }
    }
    ~ServerEnvironment() {
        ServerControl::quit(kPatience);
        for (pid_t child : spawned_) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
        detached_.stop();
    }
    ServerEnvironment(const ServerEnvironment&) = delete;
    ServerEnvironment& operator=(const ServerEnvironment&) = delete;

    // What takes milliseconds on an idle machine can take seconds on a loaded
    // one; waits end as soon as what they wait for happens.
    static constexpr std::chrono::seconds kPatience{30};

    std::string driversFolder() const { return root_ / "data/vnl/MIDI Drivers"; }
    std::string setupFile() const { return root_ / "state/vnl/midi-setup.plist"; }

    // Runs midi-server as a child of the test (not detached), so the test can
    // signal it and read its exit status; killed at the end unless waited for.
    pid_t spawnServer() {
        pid_t pid = fork();
        if (pid == 0) {
            execl(MIDI_SERVER_PATH, MIDI_SERVER_PATH, static_cast<char*>(nullptr));
            _exit(127);
        }
        if (pid > 0)
            spawned_.push_back(pid);
        return pid;
    }

    // The exit status of a spawned server, or -1 when it is still running
    // after the limit (it is then killed).
    int waitExit(pid_t pid, std::chrono::milliseconds limit) {
        std::erase(spawned_, pid);
        int status = 0;
        bool ended = eventually([&] { return waitpid(pid, &status, WNOHANG) == pid; }, limit);
        if (!ended) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

  private:
    TempFolder root_;
    test_support::DetachedChildren detached_;
    std::vector<pid_t> spawned_;
};

}  // namespace vnl::midi::test
