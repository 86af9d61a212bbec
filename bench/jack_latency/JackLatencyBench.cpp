// jack_latency_bench: how long MIDI takes between the unit and a JACK
// application, through midi-server and the driver plug-in, on jackd and on
// PipeWire (with WirePlumber, headless: the dummy driver runs the graph) at
// periods (quanta) of 1024 and 256 frames at 48 kHz.
//
// For each server and period it starts the server, midi-server with the
// driver in private folders, the unit simulator with a stored keyset whose M5
// sends a note, and a JACK application connected both ways to the driver's
// ports. Then, one at a time:
// - press: from just before the simulator writes M5's press until the
//   application's process cycle holds the note (the time its cycle began
//   reading);
// - to the unit: from just before the application is given a controller
//   message the unit takes (channel 16, controller 20) until the simulator
//   has received it; the application writes it in its next cycle.
// - beside them, two bare JACK applications, one sending to the other, none
//   of the suite between: what the server itself takes and loses.
// Figures are p50, p99 and max in milliseconds, and how many never came
// within two seconds; below them, any line in which midi-server says it
// dropped MIDI. Run it inside tests/platform/midi/alone.sh.
// Usage: jack_latency_bench [messages per road] [frames per period ...]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/midi/server/JackLibrary.h"
#include "platform/midi/server/JackServerFinder.h"
#include "tests/VNL_MIDI_Drivers/actions/MidiServerWorld.h"
#include "tests/fixtures/ScopedEnv.h"
#include "tests/fixtures/jack/JackApplication.h"
#include "tests/fixtures/jack/JackdServer.h"
#include "tests/fixtures/jack/PipeWireServer.h"
#include "tests/fixtures/servers/ChildProcess.h"
#include "tests/fixtures/unit_simulator/UnitSimulator.h"
#include "tests/platform/midi/TempFolder.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;
using vnl::fixtures::JackApplication;
using vnl::midi::JackLibrary;

constexpr int kDefaultMessages = 300;
const std::vector<unsigned> kDefaultPeriods = {1024, 256};
constexpr auto kSetUpLimit = 60s;
constexpr auto kMessageLimit = 2s;
constexpr auto kPoll = 100us;
// Between two messages, so that each waits for its own cycle.
constexpr auto kGap = 5ms;
constexpr std::size_t kTailLines = 20;
constexpr std::uint32_t kNoteKey = 4;  // M5
const Bytes kNote{0x90, 0x3C, 0x7F};
const Bytes kHostMode{0xF0, 0x7D, 0x25, 0x02, 0x01, 0x01, 0x00, 0x00, 0xF7};
constexpr std::uint8_t kUnitController = 0x14;
constexpr std::uint8_t kChannel16Controller = 0xBF;
constexpr std::uint8_t kDataMask = 0x7F;
const std::string kPublicOut = "Tessel Ethernet:Tessel out";
const std::string kPublicIn = "Tessel Ethernet:Tessel in";

struct Figures {
    double p50 = 0;
    double p99 = 0;
    double max = 0;
    int lost = 0;
    int count = 0;
};

Figures figuresOf(std::vector<double> values, int lost) {
    Figures f;
    f.lost = lost;
    f.count = static_cast<int>(values.size()) + lost;
    if (values.empty())
        return f;
    std::sort(values.begin(), values.end());
    auto at = [&](double share) {
        return values[std::min(values.size() - 1, static_cast<std::size_t>(share * values.size()))];
    };
    f.p50 = at(0.50);
    f.p99 = at(0.99);
    f.max = values.back();
    return f;
}

double milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

void print(const char* server, unsigned frames, const char* road, const Figures& f) {
    std::printf("%-9s %5u  %-26s p50 %6.2f  p99 %6.2f  max %6.2f ms  lost %d of %d\n", server,
                frames, road, f.p50, f.p99, f.max, f.lost, f.count);
    std::fflush(stdout);
}

vnl::plist::Dict storedModel() {
    vnl::plist::Dict midi;
    midi.set(vnl::common::VNL_Key_ActionType, std::int64_t{0x104});
    midi.set(vnl::common::VNL_Key_MIDIMode, std::int64_t{2});
    midi.set(vnl::common::VNL_Key_MIDIMessage, vnl::plist::Data{{0x90, 0x3C, 0xF1}});
    return vnl::driver_tests::StoredMKeysModel({{kNoteKey, midi}});
}

template <typename Condition>
bool waitFor(Condition condition, Clock::duration limit) {
    const auto deadline = Clock::now() + limit;
    while (!condition()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(kPoll);
    }
    return true;
}

// midi-server with the driver and the unit, and an application connected to
// the driver's ports, on whichever server runs.
class Rig {
  public:
    Rig(JackLibrary& library, const std::string& logFile) : library_(library) {
        failure_ = setUp(logFile);
    }

    // Empty once the rig is ready, else what failed.
    const std::string& failure() const { return failure_; }

    Figures presses(int count) {
        std::vector<double> times;
        int lost = 0;
        for (int i = 0; i < count; ++i) {
            const std::size_t before = application_->received().size();
            const auto start = Clock::now();
            unit_.send(vnl::driver_tests::PressOf(vnl::driver_tests::kMKeys, kNoteKey, 1));
            if (waitFor([&] { return heardNoteAfter(before); }, kMessageLimit))
                times.push_back(milliseconds(noteTimeAfter(before) - start));
            else
                ++lost;
            unit_.send(vnl::driver_tests::PressOf(vnl::driver_tests::kMKeys, kNoteKey, 0));
            std::this_thread::sleep_for(kGap);
        }
        return figuresOf(std::move(times), lost);
    }

    Figures toUnit(int count) {
        std::vector<double> times;
        int lost = 0;
        for (int i = 0; i < count; ++i) {
            const Bytes message{kChannel16Controller, kUnitController,
                                static_cast<std::uint8_t>(i & kDataMask)};
            const std::size_t before = unit_.receivedSize();
            const auto start = Clock::now();
            application_->send(message);
            const bool came = unit_.waitForBytes(
                [&](const Bytes& all) {
                    return vnl::fixtures::UnitSimulator::find(all, message, before) !=
                           vnl::fixtures::UnitSimulator::npos;
                },
                std::chrono::duration_cast<std::chrono::milliseconds>(kMessageLimit));
            if (came)
                times.push_back(milliseconds(Clock::now() - start));
            else
                ++lost;
            std::this_thread::sleep_for(kGap);
        }
        return figuresOf(std::move(times), lost);
    }

  private:
    std::string setUp(const std::string& logFile) {
        if (!vnl::driver_tests::EnterPrivateWorld(root_, VNL_MIDI_SERVER, VNL_DRIVER_PLUGIN,
                                                  unit_.port(), storedModel()))
            return "the private folders could not be made";
        server_ = std::make_unique<vnl::test::ChildProcess>(
            std::vector<std::string>{VNL_MIDI_SERVER}, std::vector<int>{}, logFile);
        const bool opened = waitFor(
            [&] {
                application_ = std::make_unique<JackApplication>(library_, "latency-bench");
                return application_->ok();
            },
            kSetUpLimit);
        if (!opened)
            return "the application could not open on the server";
        if (!waitFor([&] { return application_->portExists(kPublicOut); }, kSetUpLimit))
            return "the driver's ports never appeared";
        // The bridge's client may be registered but not active yet.
        const bool connected = waitFor(
            [&] {
                return application_->connect(kPublicOut, application_->portName("in")) &&
                       application_->connect(application_->portName("out"), kPublicIn);
            },
            kSetUpLimit);
        if (!connected)
            return "the application could not connect to the driver's ports";
        if (!unit_.waitForSequence(kHostMode, kSetUpLimit))
            return "the driver never put the unit in host mode";
        return {};
    }

    bool heardNoteAfter(std::size_t before) {
        const auto all = application_->received();
        return std::any_of(all.begin() + static_cast<std::ptrdiff_t>(before), all.end(),
                           [](const auto& m) { return m.bytes == kNote; });
    }
    Clock::time_point noteTimeAfter(std::size_t before) {
        const auto all = application_->received();
        return std::find_if(all.begin() + static_cast<std::ptrdiff_t>(before), all.end(),
                            [](const auto& m) { return m.bytes == kNote; })
            ->at;
    }

    JackLibrary& library_;
    vnl::midi::test::TempFolder root_;
    vnl::fixtures::UnitSimulator unit_;
    std::unique_ptr<vnl::test::ChildProcess> server_;
    std::unique_ptr<JackApplication> application_;
    std::string failure_;
};

// The end of a log, for a set-up that failed.
void printTail(const std::string& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
        if (lines.size() > kTailLines)
            lines.erase(lines.begin());
    }
    for (const auto& line : lines)
        std::printf("  %s\n", line.c_str());
}

// One bare application sends to another, one message at a time.
Figures bare(JackLibrary& library, int count) {
    JackApplication from(library, "latency-bare-from");
    JackApplication to(library, "latency-bare-to");
    if (!from.ok() || !to.ok() || !from.connect(from.portName("out"), to.portName("in")))
        return figuresOf({}, count);
    // The first cycles after a connection may still lose a message.
    const Bytes warmUp{kChannel16Controller, kUnitController, 0};
    const bool through = waitFor(
        [&] {
            from.send(warmUp);
            return waitFor([&] { return !to.received().empty(); }, kMessageLimit);
        },
        kSetUpLimit);
    if (!through)
        return figuresOf({}, count);
    std::vector<double> times;
    int lost = 0;
    for (int i = 0; i < count; ++i) {
        const Bytes message{kChannel16Controller, kUnitController,
                            static_cast<std::uint8_t>(i & kDataMask)};
        const std::size_t before = to.received().size();
        const auto start = Clock::now();
        from.send(message);
        if (waitFor([&] { return to.received().size() > before; }, kMessageLimit))
            times.push_back(milliseconds(to.received()[before].at - start));
        else
            ++lost;
        std::this_thread::sleep_for(kGap);
    }
    return figuresOf(std::move(times), lost);
}

// What midi-server says it dropped itself: a message lost on a road without
// such a line was lost by the JACK server.
void printDrops(const std::string& file) {
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        if (line.find("MIDI") != std::string::npos && line.find(" dropped") != std::string::npos)
            std::printf("  midi-server: %s\n", line.c_str());
    }
}

void measure(const char* server, unsigned frames, JackLibrary& library, int count,
             const std::string& logFile) {
    Rig rig(library, logFile);
    if (!rig.failure().empty()) {
        std::printf("%-9s %5u  not set up: %s; midi-server said:\n", server, frames,
                    rig.failure().c_str());
        printTail(logFile);
        return;
    }
    print(server, frames, "unit press -> application", rig.presses(count));
    print(server, frames, "application -> unit", rig.toUnit(count));
    print(server, frames, "bare application -> app", bare(library, count));
    printDrops(logFile);
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultMessages;
    std::vector<unsigned> periods;
    for (int i = 2; i < argc; ++i)
        periods.push_back(static_cast<unsigned>(std::max(1, std::atoi(argv[i]))));
    if (periods.empty())
        periods = kDefaultPeriods;
    if (!std::getenv("ALONE_INNER")) {
        std::fprintf(stderr, "jack_latency_bench: run it inside tests/platform/midi/alone.sh\n");
        return 2;
    }
    vnl::midi::test::TempFolder logs;
    std::string error;
    auto system = JackLibrary::load(vnl::midi::JackServerFinder::kSystemLibrary, error);
    auto pipeWire = JackLibrary::load(vnl::midi::JackServerFinder::kPipeWireLibrary, error);
    if (!system || !pipeWire) {
        std::fprintf(stderr, "jack_latency_bench: a JACK library is missing (%s)\n", error.c_str());
        return 2;
    }
    vnl::test::ScopedEnv stampedLog("VNL_LOG_TO_STDERR", "1");
    std::printf("%d messages each way per line; milliseconds\n", count);
    for (unsigned frames : periods) {
        vnl::fixtures::JackdServer jackd(frames, logs / "jackd.log");
        if (!jackd.start(*system, kSetUpLimit)) {
            std::printf("jackd     %5u  did not start\n", frames);
            continue;
        }
        measure("jackd", frames, *system, count, logs / ("jackd-" + std::to_string(frames)));
    }
    vnl::fixtures::PipeWireServer pipeWireServer(logs.path(), logs / "pipewire.log");
    vnl::test::ScopedEnv runtime("PIPEWIRE_RUNTIME_DIR", pipeWireServer.runtimeDir().string());
    if (!pipeWireServer.start(kSetUpLimit)) {
        std::printf("PipeWire did not start\n");
        return 1;
    }
    for (unsigned frames : periods) {
        if (!pipeWireServer.forceQuantum(frames)) {
            std::printf("PipeWire  %5u  the quantum could not be set\n", frames);
            continue;
        }
        measure("PipeWire", frames, *pipeWire, count, logs / ("pipewire-" + std::to_string(frames)));
    }
    return 0;
}
