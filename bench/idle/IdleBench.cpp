// idle_bench: what an idle driver costs. midi-server starts with the driver
// plug-in (private XDG folders, no JACK) against the unit simulator on
// loopback, with a stored model of ten keysets; once the unit is identified
// and the server has settled, nothing is pressed for the measured seconds.
// The figures are the server's CPU share and its wake-ups a second: the time
// its threads ran and the number of times they were put on a CPU, summed over
// all of them (/proc/<pid>/task/*/schedstat).
// Usage: idle_bench [seconds]

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "VNLCommon/VNL_KeyStrings.h"
#include "VNL_MIDI_Drivers/core/runtime/TesselEtherMIDIDriver.h"
#include "platform/log/Log.h"
#include "platform/plist/Value.h"
#include "platform/prefs/FileDomain.h"
#include "tests/VNL_MIDI_Drivers/ModelArchive.h"
#include "tests/fixtures/unit_simulator/UnitSimulator.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kDefaultSeconds = 10;
constexpr std::size_t kKeysets = 10;
constexpr auto kIdentifiedTimeout = 60s;
// Start-up work (the model built, the first front-application checks) ends
// well within this.
constexpr auto kSettleTime = 2s;
constexpr char kIdentifiedLine[] = "unit identified";
// The aims: an idle driver is all but free.
constexpr double kCpuAimPercent = 0.5;
constexpr double kWakeUpAimPerSecond = 20.0;

// A private world for the server: its own configuration, data, runtime and
// state folders, the plug-in installed, no JACK server and no system bus.
class World {
  public:
    World() {
        std::string pattern = (fs::temp_directory_path() / "vnl-idle-bench-XXXXXX").string();
        root_ = mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
        if (root_.empty()) {
            return;
        }
        const fs::path drivers = root_ / "data/vnl/MIDI Drivers";
        fs::create_directories(drivers);
        fs::create_directories(root_ / "config");
        fs::create_directories(root_ / "run");
        fs::permissions(root_ / "run", fs::perms::owner_all, fs::perm_options::replace);
        fs::copy_file(VNL_DRIVER_PLUGIN, drivers / "TesselEthernetMIDIDriver.so");
        setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (root_ / "run").c_str(), 1);
        setenv("XDG_STATE_HOME", (root_ / "state").c_str(), 1);
        setenv("JACK_NO_START_SERVER", "1", 1);
        setenv("JACK_DEFAULT_SERVER", ("vnl-none-" + std::to_string(getpid())).c_str(), 1);
        setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/vnl/system_bus_socket", 1);
    }
    ~World() {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    bool ready() const { return !root_.empty(); }

  private:
    fs::path root_;
};

// The time a process's threads have run and how often they were put on a CPU.
struct Usage {
    double cpuSeconds = 0;
    unsigned long long runs = 0;
};

// midi-server as a child, its log read through a pipe; stopped by the
// destructor.
class Server {
  public:
    Server() {
        int logPipe[2];
        if (pipe2(logPipe, O_CLOEXEC) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, logPipe[1], STDERR_FILENO);
        char program[] = VNL_MIDI_SERVER;
        char* argv[] = {program, nullptr};
        setenv(vnl::log::kStderrCopyEnv, "1", 1);
        if (posix_spawn(&pid_, program, &actions, nullptr, argv, environ) != 0) {
            pid_ = -1;
        }
        unsetenv(vnl::log::kStderrCopyEnv);
        posix_spawn_file_actions_destroy(&actions);
        close(logPipe[1]);
        log_ = logPipe[0];
    }
    ~Server() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            while (drainLog(100ms)) {
            }
            int status = 0;
            waitpid(pid_, &status, 0);
        }
        if (log_ >= 0) {
            close(log_);
        }
    }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    bool started() const { return pid_ > 0; }

    // Reads the log until it holds text; false when the time passes or the
    // log ends first.
    bool waitForLog(const std::string& text, Clock::duration timeout) {
        const auto deadline = Clock::now() + timeout;
        while (logText_.find(text) == std::string::npos) {
            const auto left = deadline - Clock::now();
            if (left <= Clock::duration::zero() ||
                !drainLog(std::chrono::duration_cast<std::chrono::milliseconds>(left))) {
                return false;
            }
        }
        return true;
    }

    // Waits for the time while keeping the log pipe from filling up.
    void idleFor(Clock::duration time) {
        const auto deadline = Clock::now() + time;
        for (auto left = time; left > Clock::duration::zero(); left = deadline - Clock::now()) {
            drainLog(std::chrono::duration_cast<std::chrono::milliseconds>(left));
        }
    }

    std::optional<Usage> usage() const {
        const fs::path tasks = "/proc/" + std::to_string(pid_) + "/task";
        std::error_code error;
        Usage total;
        for (const auto& task : fs::directory_iterator(tasks, error)) {
            std::ifstream stat(task.path() / "schedstat");
            unsigned long long runNs = 0, waitNs = 0, runs = 0;
            if (stat >> runNs >> waitNs >> runs) {
                total.cpuSeconds += static_cast<double>(runNs) / 1e9;
                total.runs += runs;
            }
        }
        if (error) {
            return std::nullopt;
        }
        return total;
    }

  private:
    // Takes what the log has within the wait; false once the log has ended.
    bool drainLog(std::chrono::milliseconds wait) {
        if (log_ < 0) {
            return false;
        }
        pollfd ready{log_, POLLIN, 0};
        if (poll(&ready, 1, static_cast<int>(wait.count())) <= 0) {
            return true;
        }
        char chunk[4096];
        const ssize_t n = read(log_, chunk, sizeof chunk);
        if (n <= 0) {
            return false;
        }
        logText_.append(chunk, static_cast<std::size_t>(n));
        constexpr std::size_t kKeptLog = 64 * 1024;
        if (logText_.size() > 2 * kKeptLog) {
            logText_.erase(0, logText_.size() - kKeptLog);
        }
        return true;
    }

    pid_t pid_ = -1;
    int log_ = -1;
    std::string logText_;
};

vnl::plist::Dict preferences(std::uint16_t port) {
    vnl::plist::Dict prefs;
    prefs.set(vnl::common::VNL_Key_IPAddress, "127.0.0.1");
    prefs.set(vnl::common::VNL_Key_EthernetPort, std::int32_t{port});
    prefs.set(vnl::common::VNL_Key_ModelData,
              vnl::plist::Value(vnl::driver_tests::archive::FullModel(kKeysets)));
    return prefs;
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultSeconds;
    World world;
    if (!world.ready()) {
        std::fprintf(stderr, "could not make a private folder\n");
        return 1;
    }
    vnl::fixtures::UnitSimulator sim;
    auto domain = vnl::prefs::FileDomain::open(TesselEtherMIDIDriver::kPreferencesDomain);
    if (!domain || !domain->write(preferences(sim.port()))) {
        std::fprintf(stderr, "could not write the preferences\n");
        return 1;
    }
    Server server;
    if (!server.started()) {
        std::fprintf(stderr, "could not start %s\n", VNL_MIDI_SERVER);
        return 1;
    }
    if (!server.waitForLog(kIdentifiedLine, kIdentifiedTimeout)) {
        std::fprintf(stderr, "the driver never identified the unit\n");
        return 1;
    }
    server.idleFor(kSettleTime);
    const auto before = server.usage();
    const auto start = Clock::now();
    server.idleFor(std::chrono::seconds(seconds));
    const auto after = server.usage();
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    if (!before || !after) {
        std::fprintf(stderr, "the server's threads could not be read\n");
        return 1;
    }
    const double cpuPercent = 100.0 * (after->cpuSeconds - before->cpuSeconds) / wall;
    const double wakeUps = static_cast<double>(after->runs - before->runs) / wall;
    std::printf("midi-server with the driver, unit connected and identified, %zu keysets, "
                "nothing pressed, %.1f s:\n",
                kKeysets, wall);
    std::printf("CPU %.3f %% of one core, %.1f wake-ups a second (all threads)\n", cpuPercent,
                wakeUps);
    std::printf("aims (under %.1f %% and %.0f wake-ups a second): %s\n", kCpuAimPercent,
                kWakeUpAimPerSecond,
                cpuPercent < kCpuAimPercent && wakeUps < kWakeUpAimPerSecond ? "met" : "not met");
    return 0;
}
