// midi_flood_bench: midi-server with the product driver while the unit
// simulator sends note-offs that the driver forwards, at several rates. For
// each rate it prints what the unit managed to send, the messages per second
// that reached a reading client, a client that takes 1 ms per delivery and
// the registered application port, the latency of device-list requests to
// the server and of status requests ('Cnct') to the driver (p50 and p99,
// one of each every 20 ms), how long deliveries went on after the unit
// stopped, and the growth of the server's resident memory. Then a host
// application sends note-ons to the driver's destination as fast as the
// server answers, with the same requests timed meanwhile.
// Usage: midi_flood_bench [seconds per rate] [kilobytes per second ...]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/fixtures/midi_flood/MidiFloodRig.h"

namespace {

using namespace std::chrono_literals;
using vnl::fixtures::MidiFloodRig;
using Clock = MidiFloodRig::Clock;

constexpr double kDefaultSeconds = 5;
const std::vector<double> kDefaultRates = {100, 300, 1000, 2000};
constexpr auto kRequestInterval = 20ms;
constexpr auto kSetUpPatience = 30s;
constexpr auto kQuiet = 300ms;
constexpr auto kQuietLimit = 60s;
constexpr std::size_t kMessageBytes = 3;
const std::vector<std::uint8_t> kNoteOff = {0x80, 0x00, 0x05};
const std::vector<std::uint8_t> kNoteOn = {0x90, 0x3C, 0x40};

double milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

struct Percentiles {
    double p50 = 0;
    double p99 = 0;
};

Percentiles percentiles(std::vector<double> values) {
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    const std::size_t at99 = (values.size() * 99 + 99) / 100 - 1;
    return {values[values.size() / 2], values[std::min(at99, values.size() - 1)]};
}

struct Counts {
    std::uint64_t fast;
    std::uint64_t slow;
    std::uint64_t application;
};

Counts countsOf(const MidiFloodRig& rig) {
    return {rig.fast().messages.load(), rig.slow().messages.load(), rig.applicationMessages()};
}

// Device-list requests to the server and status requests to the driver, one
// every kRequestInterval in turn, timed while a flood runs, with the server's
// memory watched meanwhile.
struct Requests {
    explicit Requests(MidiFloodRig& flooded)
        : rig(flooded), baseKiB(flooded.serverResidentKiB()), peakKiB(baseKiB) {}

    void askFor(double seconds) {
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        bool askServer = true;
        while (Clock::now() < end) {
            std::this_thread::sleep_for(kRequestInterval);
            auto time = askServer ? rig.timeDeviceList() : rig.timeStatusRequest();
            failed += !time;
            if (time)
                (askServer ? lists : statuses).push_back(milliseconds(*time));
            askServer = !askServer;
            notePeak();
        }
    }
    void notePeak() { peakKiB = std::max(peakKiB, rig.serverResidentKiB()); }
    std::size_t growthKiB() const { return peakKiB - baseKiB; }

    MidiFloodRig& rig;
    const std::size_t baseKiB;
    std::size_t peakKiB;
    std::vector<double> lists;
    std::vector<double> statuses;
    int failed = 0;
};

void floodAt(MidiFloodRig& rig, double kilobytesPerSecond, double seconds) {
    Requests requests(rig);
    const Counts before = countsOf(rig);
    rig.startFlood(kNoteOff, kilobytesPerSecond * 1000);
    requests.askFor(seconds);
    const auto flood = rig.stopFlood();
    rig.waitForQuiet(kQuiet, kQuietLimit);
    requests.notePeak();
    const Counts after = countsOf(rig);

    const double unitMessages = static_cast<double>(flood.bytesSent) / kMessageBytes;
    auto perSecond = [&](std::uint64_t from, std::uint64_t to) {
        return static_cast<double>(to - from) / flood.seconds;
    };
    const Percentiles list = percentiles(requests.lists);
    const Percentiles status = percentiles(requests.statuses);
    std::printf(
        "asked %6.0f KB/s | unit sent %7.0f msg/s (%6.0f KB/s) | forwarded msg/s: reader %7.0f, "
        "slow reader %7.0f, application %7.0f | device list p50 %6.2f ms p99 %7.2f ms | status "
        "p50 %6.2f ms p99 %7.2f ms | %d failed | last delivery after the unit stopped: reader "
        "%4.0f ms, slow %4.0f ms | server memory +%zu KiB\n",
        kilobytesPerSecond, unitMessages / flood.seconds,
        static_cast<double>(flood.bytesSent) / flood.seconds / 1000,
        perSecond(before.fast, after.fast), perSecond(before.slow, after.slow),
        perSecond(before.application, after.application), list.p50, list.p99, status.p50,
        status.p99, requests.failed,
        std::max(0.0, milliseconds(rig.fast().lastDelivery() - flood.stopped)),
        std::max(0.0, milliseconds(rig.slow().lastDelivery() - flood.stopped)),
        requests.growthKiB());
    std::fflush(stdout);
}

void hostFlood(MidiFloodRig& rig, double seconds) {
    Requests requests(rig);
    rig.startHostFlood(kNoteOn);
    requests.askFor(seconds);
    const auto host = rig.stopHostFlood();
    const Percentiles list = percentiles(requests.lists);
    const Percentiles status = percentiles(requests.statuses);
    std::printf(
        "host sends %7.0f msg/s (%llu refused) | device list p50 %6.2f ms p99 %7.2f ms | "
        "status p50 %6.2f ms p99 %7.2f ms | %d failed | server memory +%zu KiB | unit "
        "received %zu bytes\n",
        static_cast<double>(host.sent) / host.seconds,
        static_cast<unsigned long long>(host.refused), list.p50, list.p99, status.p50, status.p99,
        requests.failed, requests.growthKiB(), rig.unit.received().size());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : kDefaultSeconds;
    std::vector<double> rates;
    for (int i = 2; i < argc; ++i)
        rates.push_back(std::atof(argv[i]));
    if (rates.empty())
        rates = kDefaultRates;
    if (seconds <= 0 || std::any_of(rates.begin(), rates.end(), [](double r) { return r <= 0; })) {
        std::fprintf(stderr, "usage: midi_flood_bench [seconds per rate] [KB/s ...]\n");
        return 2;
    }
    MidiFloodRig rig({VNL_MIDI_SERVER, VNL_DRIVER_PLUGIN});
    if (!rig.start(kSetUpPatience))
        return 1;
    for (double rate : rates)
        floodAt(rig, rate, seconds);
    hostFlood(rig, seconds);
    return 0;
}
