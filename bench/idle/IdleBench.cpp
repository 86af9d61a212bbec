// idle_bench: what an idle driver costs. midi-server starts with the driver
// plug-in (private XDG folders, no JACK) against the unit simulator on
// loopback, with a stored model of ten keysets; once the unit is identified
// and the server has settled, nothing is pressed for the measured seconds.
// The figures are the server's CPU share and its wake-ups a second: the time
// its threads ran and the number of times they were put on a CPU, summed over
// all of them (/proc/<pid>/task/*/schedstat).
// Usage: idle_bench [seconds]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "VNLCommon/VNL_KeyStrings.h"
#include "VNL_MIDI_Drivers/core/driver/runtime/TesselEtherMIDIDriver.h"
#include "bench/support/PrivateServerFolders.h"
#include "bench/support/ServerProcess.h"
#include "platform/plist/Value.h"
#include "platform/prefs/FileDomain.h"
#include "tests/VNL_MIDI_Drivers/ModelArchive.h"
#include "tests/fixtures/unit_simulator/UnitSimulator.h"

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

// The time a process's threads have run and how often they were put on a CPU.
struct Usage {
    double cpuSeconds = 0;
    unsigned long long runs = 0;
};

// What the server's threads have used so far, from /proc/<pid>/task/*/schedstat.
std::optional<Usage> usageOf(pid_t pid) {
    const fs::path tasks = "/proc/" + std::to_string(pid) + "/task";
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
    vnl::bench::PrivateServerFolders world("idle-bench", VNL_DRIVER_PLUGIN);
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
    vnl::bench::ServerProcess server(VNL_MIDI_SERVER);
    if (!server.started()) {
        std::fprintf(stderr, "could not start %s\n", VNL_MIDI_SERVER);
        return 1;
    }
    if (!server.waitForLog(kIdentifiedLine, kIdentifiedTimeout)) {
        std::fprintf(stderr, "the driver never identified the unit\n");
        return 1;
    }
    server.idleFor(kSettleTime);
    const auto before = usageOf(server.pid());
    const auto start = Clock::now();
    server.idleFor(std::chrono::seconds(seconds));
    const auto after = usageOf(server.pid());
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    if (!before || !after) {
        std::fprintf(stderr, "the server's threads could not be read\n");
        return 1;
    }
    const double cpuPercent = 100.0 * (after->cpuSeconds - before->cpuSeconds) / wall;
    const double wakeUps = static_cast<double>(after->runs - before->runs) / wall;
    std::printf(
        "midi-server with the driver, unit connected and identified, %zu keysets, "
        "nothing pressed, %.1f s:\n",
        kKeysets, wall);
    std::printf("CPU %.3f %% of one core, %.1f wake-ups a second (all threads)\n", cpuPercent,
                wakeUps);
    std::printf("aims (under %.1f %% and %.0f wake-ups a second): %s\n", kCpuAimPercent,
                kWakeUpAimPerSecond,
                cpuPercent < kCpuAimPercent && wakeUps < kWakeUpAimPerSecond ? "met" : "not met");
    return 0;
}
