// identification_bench: how soon the driver knows the unit it is connected
// to, beside what a loopback TCP round trip takes on the same machine.
//
// Each round starts the product driver in this process on the in-process
// MIDI system, reading its preference file from a private folder (the unit's
// address and port first, then a stored model of 0, 10, ... full keysets),
// against the unit simulator on loopback, and times its own log lines: from
// "connected to the unit" to "unit identified". The unit answers the identity
// request that goes out with the connection, usually before the driver has
// finished reading its preferences; the count of identity requests the unit
// received by then shows whether that first answer was the one used. Each
// round is run with a unit that answers at once and with one that takes a
// few milliseconds, as a real unit does: the driver must not ask again
// while the answer is on its way.
// Between rounds, three bytes go to an echoing peer over loopback and back.
// Figures are medians and maxima over the rounds.
// Usage: identification_bench [rounds [keysets...]]

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VNLCommon/VNL_KeyStrings.h"
#include "VNL_MIDI_Drivers/core/driver/runtime/TesselEtherMIDIDriver.h"
#include "VNL_MIDI_Drivers/core/driver/transport/MIDIServerGlue.h"
#include "bench/support/LoopbackPeer.h"
#include "platform/log/Log.h"
#include "platform/midi/DriverHost.h"
#include "platform/midi/LocalSystem.h"
#include "platform/plist/Value.h"
#include "platform/power/PowerSource.h"
#include "platform/prefs/FileDomain.h"
#include "platform/runloop/Executor.h"
#include "tests/VNL_MIDI_Drivers/ModelArchive.h"
#include "tests/fixtures/unit_simulator/UnitSimulator.h"

namespace {

namespace fs = std::filesystem;
using namespace vnl;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kDefaultRounds = 20;
constexpr std::size_t kDefaultKeysetCounts[] = {0, 10};
constexpr std::chrono::milliseconds kAnswerDelays[] = {0ms, 5ms};
constexpr int kRoundTrips = 200;
constexpr auto kRoundTimeout = 60s;
constexpr char kDriverName[] = "TesselEthernetMIDIDriver";
constexpr std::string_view kConnectedLine = "connected to the unit at";
constexpr std::string_view kIdentifiedLine = "unit identified:";

double milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Notes when the driver logs its connection and the unit's identification;
// the rest of the log is dropped.
class LogStamps {
  public:
    LogStamps() {
        log::setSink([this](int, std::string_view line) { note(line); });
    }
    ~LogStamps() { log::setSink({}); }
    LogStamps(const LogStamps&) = delete;
    LogStamps& operator=(const LogStamps&) = delete;

    void clear() {
        std::lock_guard lock(mutex_);
        connected_.reset();
        identified_.reset();
    }
    // Connection to identification; none when that did not happen in time.
    std::optional<Clock::duration> waitForIdentification(Clock::duration timeout) {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, timeout, [&] { return connected_ && identified_; })) {
            return std::nullopt;
        }
        return *identified_ - *connected_;
    }

  private:
    void note(std::string_view line) {
        const auto now = Clock::now();
        std::lock_guard lock(mutex_);
        if (!connected_ && line.find(kConnectedLine) != std::string_view::npos) {
            connected_ = now;
        }
        if (!identified_ && line.find(kIdentifiedLine) != std::string_view::npos) {
            identified_ = now;
        }
        changed_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<Clock::time_point> connected_;
    std::optional<Clock::time_point> identified_;
};

// A private configuration folder for the preference file, gone with the object.
class PrivateConfig {
  public:
    PrivateConfig() {
        std::string pattern = (fs::temp_directory_path() / "vnl-identification-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            root_ = pattern;
            setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
        }
    }
    ~PrivateConfig() {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    PrivateConfig(const PrivateConfig&) = delete;
    PrivateConfig& operator=(const PrivateConfig&) = delete;

    bool ready() const { return !root_.empty(); }

  private:
    fs::path root_;
};

plist::Dict preferences(std::uint16_t port, std::size_t keysets) {
    plist::Dict prefs;
    prefs.set(common::VNL_Key_IPAddress, "127.0.0.1");
    prefs.set(common::VNL_Key_EthernetPort, std::int32_t{port});
    if (keysets > 0) {
        prefs.set(common::VNL_Key_ModelData,
                  plist::Value(driver_tests::archive::FullModel(keysets)));
    }
    return prefs;
}

struct Round {
    double identifiedMs = 0;
    std::size_t requests = 0;
};

// One start of the driver, from its connection to the unit's identification.
std::optional<Round> runRound(fixtures::UnitSimulator& sim, LogStamps& stamps) {
    runloop::Executor executor;
    executor.start();
    midi::LocalSystem system{executor};
    midi::DriverHost& host = system.addDriver(kDriverName);
    sim.clearReceived();
    stamps.clear();
    auto glue = std::make_unique<MIDIServerGlue>(std::make_unique<TesselEtherMIDIDriver>(
        host, prefs::FileDomain::open(TesselEtherMIDIDriver::kPreferencesDomain), nullptr));
    system.setDriver(kDriverName, glue.get());
    glue->start(host.driverDevices());
    const auto identified = stamps.waitForIdentification(kRoundTimeout);
    std::optional<Round> round;
    if (identified) {
        round = Round{milliseconds(*identified),
                      sim.countOf(fixtures::UnitSimulator::identityRequest())};
    } else {
        std::fprintf(stderr, "the unit was never identified\n");
    }
    system.setDriver(kDriverName, nullptr);
    glue.reset();
    executor.stop();
    executor.join();
    return round;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultRounds;
    std::vector<std::size_t> keysetCounts;
    for (int i = 2; i < argc; ++i) {
        keysetCounts.push_back(static_cast<std::size_t>(std::max(0, std::atoi(argv[i]))));
    }
    if (keysetCounts.empty()) {
        keysetCounts.assign(std::begin(kDefaultKeysetCounts), std::end(kDefaultKeysetCounts));
    }
    PrivateConfig config;
    if (!config.ready()) {
        std::fprintf(stderr, "could not make a private folder\n");
        return 1;
    }
    setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/vnl/system_bus_socket", 1);
    unsetenv("DISPLAY");
    fixtures::UnitSimulator sim;
    bench::LoopbackPeer loopback;
    if (!loopback.connected()) {
        return 1;
    }
    auto domain = prefs::FileDomain::open(TesselEtherMIDIDriver::kPreferencesDomain);
    LogStamps stamps;
    std::vector<double> trips;
    std::printf(
        "connection to the unit to \"unit identified\" (%d rounds), beside a loopback TCP round "
        "trip\n",
        rounds);
    for (std::size_t keysets : keysetCounts) {
        if (!domain || !domain->write(preferences(sim.port(), keysets))) {
            std::fprintf(stderr, "could not write the preferences\n");
            return 1;
        }
        for (const auto delay : kAnswerDelays) {
            sim.setAnswerDelay(delay);
            std::vector<double> times;
            std::size_t mostRequests = 0;
            for (int r = 0; r < rounds; ++r) {
                const auto round = runRound(sim, stamps);
                if (!round) {
                    return 1;
                }
                times.push_back(round->identifiedMs);
                mostRequests = std::max(mostRequests, round->requests);
                for (int t = 0; t < kRoundTrips / rounds + 1; ++t) {
                    if (const auto trip = loopback.roundTrip()) {
                        trips.push_back(*trip);
                    }
                }
            }
            const auto [fastest, slowest] = std::minmax_element(times.begin(), times.end());
            std::printf(
                "%2zu keysets (file %7.1f KiB), unit answering after %lld ms: identified %8.3f ms "
                "after the connection (median; %.3f-%.3f ms), identity requests at the unit by "
                "then: at most %zu\n",
                keysets, static_cast<double>(fs::file_size(domain->path())) / 1024.0,
                static_cast<long long>(delay.count()), median(times), *fastest, *slowest,
                mostRequests);
        }
    }
    if (trips.empty()) {
        return 1;
    }
    std::printf("loopback TCP round trip: %.1f us (median of %zu)\n", median(trips), trips.size());
    return 0;
}
