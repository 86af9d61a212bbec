// startup_bench: how soon the driver reaches the unit after midi-server
// starts, and how much memory the server takes on the way, with a stored
// model of 1, 10 and 50 full keysets.
//
// Each round starts midi-server (the installed driver plug-in, private XDG
// folders, no JACK) against the unit simulator on loopback and measures the
// wall time from the start to the first byte at the simulator and to the
// driver's log line that its stored model is ready (the unit is dialled long
// before), then, once the server's memory has settled, its peak resident
// size (VmHWM). In the same
// round libplist parses the same preference file, for scale, in a fresh
// process of its own like the server's (this program run again with
// --libplist-parse FILE), so that both start with cold memory. Figures are
// medians over the rounds. Usage: startup_bench [rounds [keysets...]]

#include <fcntl.h>
#include <plist/plist.h>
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
#include <sstream>
#include <string>
#include <vector>

#include "VNLCommon/VNL_KeyStrings.h"
#include "VNL_MIDI_Drivers/core/driver/runtime/TesselEtherMIDIDriver.h"
#include "bench/support/PrivateServerFolders.h"
#include "bench/support/ServerProcess.h"
#include "platform/plist/Xml.h"
#include "platform/prefs/FileDomain.h"
#include "tests/VNL_MIDI_Drivers/ModelArchive.h"
#include "tests/fixtures/unit_simulator/UnitSimulator.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kDefaultRounds = 3;
constexpr std::size_t kDefaultKeysetCounts[] = {1, 10, 50};
constexpr auto kFirstByteTimeout = 60s;
constexpr auto kSettleStep = 100ms;
constexpr int kSettledSteps = 10;  // resident size unchanged this many steps
constexpr auto kSettleTimeout = 60s;
constexpr auto kModelTimeout = 120s;
// The driver's log line once the stored model is installed.
constexpr char kModelReadyLine[] = "the stored model is ready";
constexpr double kMebibyte = 1024.0 * 1024.0;
// The aims for the largest model.
constexpr double kFirstByteAimMs = 1000.0;
constexpr double kFirstByteAimOfLibplist = 1.5;
constexpr double kPeakAimOfFile = 3.0;

double milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A field of /proc/<pid>/status in kB, or none.
std::optional<long> statusKilobytes(pid_t pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) {
            return std::atol(line.c_str() + field.size() + 1);
        }
    }
    return std::nullopt;
}

// The server's peak resident size once its resident size has stopped changing.
std::optional<long> settledPeakKilobytes(vnl::bench::ServerProcess& server) {
    const auto deadline = Clock::now() + kSettleTimeout;
    std::optional<long> last;
    int unchanged = 0;
    while (unchanged < kSettledSteps && Clock::now() < deadline) {
        server.idleFor(kSettleStep);
        const auto now = statusKilobytes(server.pid(), "VmRSS");
        unchanged = now && now == last ? unchanged + 1 : 0;
        last = now;
    }
    return statusKilobytes(server.pid(), "VmHWM");
}

std::string fileContents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

struct Round {
    double firstByteMs;
    double modelReadyMs;
    double peakMiB;
    double libplistMs;
};

constexpr char kLibplistMode[] = "--libplist-parse";

// The child's side: reads the file, parses it with libplist and prints the
// milliseconds the parse took.
int libplistParse(const char* path) {
    const std::string bytes = fileContents(path);
    const auto start = Clock::now();
    plist_t root = nullptr;
    plist_from_xml(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &root);
    const double elapsed = milliseconds(Clock::now() - start);
    if (!root) {
        return 1;
    }
    // Freed so that a leak checker in the child does not turn its exit into a failure.
    plist_free(root);
    std::printf("%f\n", elapsed);
    return 0;
}

// The parent's side: this program again, in the child's mode.
std::optional<double> libplistParseInFreshProcess(const std::string& path) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::string self = fs::read_symlink("/proc/self/exe").string();
    std::string mode = kLibplistMode;
    std::string file = path;
    char* argv[] = {self.data(), mode.data(), file.data(), nullptr};
    pid_t pid = -1;
    const bool spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    std::string out;
    char chunk[64];
    ssize_t n = 0;
    while (spawned && (n = read(pipeFds[0], chunk, sizeof chunk)) > 0) {
        out.append(chunk, static_cast<std::size_t>(n));
    }
    close(pipeFds[0]);
    int status = 0;
    if (!spawned || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0 || out.empty()) {
        return std::nullopt;
    }
    return std::atof(out.c_str());
}

std::optional<Round> runRound(vnl::fixtures::UnitSimulator& sim, const std::string& path) {
    Round round{};
    const auto parse = libplistParseInFreshProcess(path);
    if (!parse) {
        std::fprintf(stderr, "libplist could not read the preference file\n");
        return std::nullopt;
    }
    round.libplistMs = *parse;

    sim.clearReceived();
    const auto start = Clock::now();
    vnl::bench::ServerProcess server(VNL_MIDI_SERVER);
    if (!server.started()) {
        std::fprintf(stderr, "could not start %s\n", VNL_MIDI_SERVER);
        return std::nullopt;
    }
    if (!sim.waitForBytes([](const vnl::fixtures::Bytes& b) { return !b.empty(); },
                          kFirstByteTimeout)) {
        std::fprintf(stderr, "no byte reached the simulator\n");
        return std::nullopt;
    }
    round.firstByteMs = milliseconds(Clock::now() - start);
    if (!server.waitForLog(kModelReadyLine, kModelTimeout)) {
        std::fprintf(stderr, "the driver never had its stored model ready\n");
        return std::nullopt;
    }
    round.modelReadyMs = milliseconds(Clock::now() - start);
    const auto peak = settledPeakKilobytes(server);
    if (!peak) {
        std::fprintf(stderr, "the server's memory could not be read\n");
        return std::nullopt;
    }
    round.peakMiB = static_cast<double>(*peak) / 1024.0;
    return round;
}

vnl::plist::Dict preferences(std::uint16_t port, std::size_t keysets) {
    vnl::plist::Dict prefs;
    prefs.set(vnl::common::VNL_Key_IPAddress, "127.0.0.1");
    prefs.set(vnl::common::VNL_Key_EthernetPort, std::int32_t{port});
    prefs.set(vnl::common::VNL_Key_ModelData,
              vnl::plist::Value(vnl::driver_tests::archive::FullModel(keysets)));
    return prefs;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == kLibplistMode) {
        return libplistParse(argv[2]);
    }
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultRounds;
    std::vector<std::size_t> keysetCounts;
    for (int i = 2; i < argc; ++i) {
        keysetCounts.push_back(static_cast<std::size_t>(std::max(1, std::atoi(argv[i]))));
    }
    if (keysetCounts.empty()) {
        keysetCounts.assign(std::begin(kDefaultKeysetCounts), std::end(kDefaultKeysetCounts));
    }
    vnl::bench::PrivateServerFolders world("startup-bench", VNL_DRIVER_PLUGIN);
    if (!world.ready()) {
        std::fprintf(stderr, "could not make a private folder\n");
        return 1;
    }
    vnl::fixtures::UnitSimulator sim;
    auto domain = vnl::prefs::FileDomain::open(TesselEtherMIDIDriver::kPreferencesDomain);
    std::printf(
        "midi-server start to first byte at the unit, wall time; peak resident size "
        "(VmHWM); libplist's parse of the same file; medians of %d rounds\n",
        rounds);
    bool aimsMet = true;
    for (std::size_t keysets : keysetCounts) {
        if (!domain || !domain->write(preferences(sim.port(), keysets))) {
            std::fprintf(stderr, "could not write the preferences\n");
            return 1;
        }
        const auto fileBytes = fs::file_size(domain->path());
        std::vector<double> firstByte, modelReady, peak, libplist;
        for (int r = 0; r < rounds; ++r) {
            const auto round = runRound(sim, domain->path());
            if (!round) {
                return 1;
            }
            firstByte.push_back(round->firstByteMs);
            modelReady.push_back(round->modelReadyMs);
            peak.push_back(round->peakMiB);
            libplist.push_back(round->libplistMs);
        }
        const double fileMiB = static_cast<double>(fileBytes) / kMebibyte;
        const double first = median(firstByte), parse = median(libplist), top = median(peak);
        const double ready = median(modelReady);
        std::printf(
            "%2zu keysets, file %6.1f MiB: first byte %7.0f ms (%.2fx libplist's parse "
            "of %6.0f ms), model ready %7.0f ms (%.2fx), peak %6.0f MiB (%.2fx the file)\n",
            keysets, fileMiB, first, first / parse, parse, ready, ready / parse, top,
            top / fileMiB);
        if (keysets == keysetCounts.back()) {
            aimsMet = first < kFirstByteAimMs && first < kFirstByteAimOfLibplist * parse &&
                      top < kPeakAimOfFile * fileMiB;
        }
    }
    std::printf(
        "aims for %zu keysets (first byte under %.0f ms and %.1fx libplist's parse, "
        "peak under %.0fx the file): %s\n",
        keysetCounts.back(), kFirstByteAimMs, kFirstByteAimOfLibplist, kPeakAimOfFile,
        aimsMet ? "met" : "not met");
    return 0;
}
