#pragma once
// A private world for one midi-server: XDG_RUNTIME_DIR, XDG_STATE_HOME and
// XDG_DATA_HOME in a temporary folder, the drivers folder holding the loopback
// driver (and optionally broken plug-ins), VNL_MIDI_SERVER naming the built
// server, and (unless the test brings its own) no JACK server to be found.
// Quits the server and removes the folder when it goes.

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/midi/ServerControl.h"
#include "tests/platform/midi/MidiTestSupport.h"
#include "tests/platform/midi/TempFolder.h"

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
            // Never reach a JACK server that another test started.
            setenv("JACK_DEFAULT_SERVER", ("vnl-none-" + std::to_string(getpid())).c_str(), 1);
        }
        fs::copy_file(ECHO_DRIVER_PATH, driversFolder() + "/MidiEchoDriver.so");
        if (withBrokenPlugins) {
            fs::copy_file(NO_FACTORY_PLUGIN_PATH, driversFolder() + "/NoFactory.so");
            fs::copy_file(NULL_FACTORY_PLUGIN_PATH, driversFolder() + "/NullFactory.so");
        }
    }
    ~ServerEnvironment() { ServerControl::quit(std::chrono::milliseconds(5000)); }

    std::string driversFolder() const { return root_ / "data/vnl/MIDI Drivers"; }
    std::string setupFile() const { return root_ / "state/vnl/midi-setup.plist"; }

    // Runs midi-server as a child of the test (not detached), so the test can
    // signal it and read its exit status.
    static pid_t spawnServer() {
        pid_t pid = fork();
        if (pid == 0) {
            execl(MIDI_SERVER_PATH, MIDI_SERVER_PATH, static_cast<char*>(nullptr));
            _exit(127);
        }
        return pid;
    }

    // The exit status of the child, or -1 when it is still running after the
    // limit (it is then killed).
    static int waitExit(pid_t pid, std::chrono::milliseconds limit) {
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
};

}  // namespace vnl::midi::test
