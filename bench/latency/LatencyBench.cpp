// latency_bench: how long a button press on the unit takes to become a key
// event, beside what a loopback TCP round trip takes on the same machine.
//
// The driver runs in this process on the in-process MIDI system, connected to
// the unit simulator on loopback; one M key types A. Each press is timed from
// just before the simulator writes the button message until the key-down has
// been taken: once through the recording event sink (the driver's own path;
// taken when the sink returns) and once through XTest on a private Xvfb (taken
// when the X server has handled the request: the sink sends without waiting,
// so the bench then makes one round trip on the sink's connection and stops
// the clock at its answer, which adds the answer's way back). Every press is
// the first key of its sequence. The simulator then releases the key and the next press
// waits for the key-up. Just before each press, three bytes go to an echoing
// peer over loopback TCP and back (both ends without Nagle's delay), so that
// the round trip and the press see the same load from whatever else runs.
// Figures are p50 and p99 in microseconds, with the share spent inside the
// sink's backend (the driver's own cost; for XTest: writing the requests) and,
// for XTest, the wait for the X server's answer after it.
// Usage: latency_bench [presses]

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "VNLCommon/ControlGroups.h"
#include "VNLCommon/VNL_KeyStrings.h"
#include "VNL_MIDI_Drivers/actions/VNL_DriverAction.h"
#include "VNL_MIDI_Drivers/actions/VNL_DriverStandardActions.h"
#include "VNL_MIDI_Drivers/core/base/protocol/Tessel_Driver_Constants.h"
#include "VNL_MIDI_Drivers/core/driver/output/VNL_EventPoster.h"
#include "VNL_MIDI_Drivers/core/driver/processor/VNL_IOProcessor.h"
#include "VNL_MIDI_Drivers/core/driver/runtime/TesselEtherMIDIDriver.h"
#include "VNL_MIDI_Drivers/core/driver/transport/MIDIServerGlue.h"
#include "VNL_MIDI_Drivers/model/VNL_DriverModelData.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverControl.h"
#include "bench/support/LoopbackPeer.h"
#include "platform/events/EventSink.h"
#include "platform/events/RecordingEventSink.h"
#include "platform/x11/XTestEventSink.h"
#include "platform/midi/DriverHost.h"
#include "platform/midi/LocalSystem.h"
#include "platform/plist/Value.h"
#include "platform/power/PowerSource.h"
#include "platform/prefs/MemoryDomain.h"
#include "platform/runloop/Executor.h"
#include "tests/fixtures/servers/XvfbServer.h"
#include "tests/fixtures/unit_simulator/UnitSimulator.h"

namespace {

using namespace vnl;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;
namespace keys = common;

constexpr int kDefaultPresses = 10000;
constexpr int kWarmUp = 200;
constexpr char kDriverName[] = "TesselEthernetMIDIDriver";
constexpr std::uint32_t kKey = 4;  // M5
constexpr auto kEventTimeout = 2s;
constexpr auto kSetUpTimeout = 10s;
// The aims: p99 within this many loopback round trips, and under this.
constexpr double kAimOfRoundTrip = 2.0;
constexpr double kAimMicroseconds = 1000.0;

double microseconds(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

struct Percentiles {
    double p50 = 0;
    double p99 = 0;
};

Percentiles percentiles(std::vector<double> values) {
    if (values.empty()) {
        return {};
    }
    std::sort(values.begin(), values.end());
    const std::size_t at99 = (values.size() * 99 + 99) / 100 - 1;
    return {values[values.size() / 2], values[std::min(at99, values.size() - 1)]};
}

bool eventually(const std::function<bool()>& pred, Clock::duration timeout = kSetUpTimeout) {
    const auto end = Clock::now() + timeout;
    while (!pred()) {
        if (Clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// Waits, after the backend returned, until what it sent has been handled.
using Settle = std::function<void()>;

// Passes every event on and notes when each key-down and key-up was taken.
class TimingSink : public events::EventSink {
  public:
    TimingSink(std::unique_ptr<events::EventSink> inner, Settle settle)
        : inner_(std::move(inner)), settle_(std::move(settle)) {}

    void keyDown(std::uint16_t keyCode, events::ModifierFlags modifiers) override {
        const auto called = Clock::now();
        inner_->keyDown(keyCode, modifiers);
        const auto returned = Clock::now();
        if (settle_) {
            settle_();
        }
        const auto now = Clock::now();
        std::lock_guard lock(mutex_);
        lastDown_ = {called, returned, now};
        ++downs_;
        changed_.notify_all();
    }
    void keyUp(std::uint16_t keyCode, events::ModifierFlags modifiers) override {
        inner_->keyUp(keyCode, modifiers);
        std::lock_guard lock(mutex_);
        ++ups_;
        changed_.notify_all();
    }
    void mouseMove(events::Point p, events::ModifierFlags m) override { inner_->mouseMove(p, m); }
    void mouseDown(events::Point p, events::ModifierFlags m) override { inner_->mouseDown(p, m); }
    void mouseDrag(events::Point p, events::ModifierFlags m) override { inner_->mouseDrag(p, m); }
    void mouseUp(events::Point p, events::ModifierFlags m) override { inner_->mouseUp(p, m); }
    void mouseDownHere(events::ModifierFlags m) override { inner_->mouseDownHere(m); }
    void mouseUpHere(events::ModifierFlags m) override { inner_->mouseUpHere(m); }
    void mouseMoveBy(double x, double y, events::ModifierFlags m) override {
        inner_->mouseMoveBy(x, y, m);
    }
    void scroll(std::int32_t v, std::int32_t h) override { inner_->scroll(v, h); }
    std::optional<events::Point> pointerPosition() override { return inner_->pointerPosition(); }

    std::uint64_t downs() {
        std::lock_guard lock(mutex_);
        return downs_;
    }
    std::uint64_t ups() {
        std::lock_guard lock(mutex_);
        return ups_;
    }
    // When the key-down after the first `seen` reached this sink, when the
    // backend returned and when it had been handled; none on timeout.
    struct Down {
        Clock::time_point called;
        Clock::time_point returned;
        Clock::time_point taken;
    };
    std::optional<Down> waitForDown(std::uint64_t seen) {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, kEventTimeout, [&] { return downs_ > seen; })) {
            return std::nullopt;
        }
        return lastDown_;
    }
    bool waitForUp(std::uint64_t seen) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kEventTimeout, [&] { return ups_ > seen; });
    }

  private:
    std::unique_ptr<events::EventSink> inner_;
    Settle settle_;
    std::mutex mutex_;
    std::condition_variable changed_;
    Down lastDown_;
    std::uint64_t downs_ = 0;
    std::uint64_t ups_ = 0;
};

plist::Dict TypeA() {
    plist::Dict keystroke;
    keystroke.set(keys::VNL_Key_KeyCode, std::int64_t{0x00});
    keystroke.set(keys::VNL_Key_Modifiers, std::int64_t{0});
    plist::Dict action;
    action.set(keys::VNL_Key_ActionType, std::int64_t{0x102});
    action.set(keys::VNL_Key_Sequence, plist::Array{std::move(keystroke)});
    action.set(keys::VNL_Key_Delay, 0.0);
    action.set(keys::VNL_Key_Repeat, std::int64_t{0});
    return action;
}

Bytes messageOf(std::uint32_t group, std::uint32_t index, std::int32_t value) {
    Tessel_Driver_Constants constants;
    std::uint8_t flagged[64];
    std::uint32_t length = sizeof flagged;
    constants.ControlAndGroupToIncomingMIDIMessage(group, index, value, flagged, length);
    return length > 1 ? Bytes(flagged + 1, flagged + length) : Bytes{};
}

// The product driver on the in-process MIDI system, connected to the
// simulator, its M5 typing A into the given sink.
class Rig {
  public:
    Rig() { executor_.start(); }
    ~Rig() {
        if (glue_) {
            system_.setDriver(kDriverName, nullptr);
            glue_.reset();
        }
        executor_.stop();
        executor_.join();
    }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    // Null when the driver never got ready.
    TimingSink* start(std::unique_ptr<events::EventSink> backend, Settle settle) {
        plist::Dict prefs;
        prefs.set(keys::VNL_Key_IPAddress, "127.0.0.1");
        prefs.set(keys::VNL_Key_EthernetPort, std::int32_t{sim.port()});
        auto made = std::make_unique<TesselEtherMIDIDriver>(
            host_, std::make_unique<prefs::MemoryDomain>("com.varnel.TesselQV", std::move(prefs)),
            nullptr);
        driver_ = made.get();
        glue_ = std::make_unique<MIDIServerGlue>(std::move(made));
        system_.setDriver(kDriverName, glue_.get());
        glue_->start(host_.driverDevices());
        const bool ready = eventually([&] {
            return onLoop([&] {
                VNL_IOProcessor* io = driver_->IOProcessor();
                return io && !io->Parts().ModelPending() && io->Handshake().HostModeSent();
            });
        });
        if (!ready) {
            std::fprintf(stderr, "the driver never became ready\n");
            return nullptr;
        }
        auto timing = std::make_unique<TimingSink>(std::move(backend), std::move(settle));
        TimingSink* sink = timing.get();
        const bool given = onLoop([&] {
            VNL_IOProcessor* io = driver_->IOProcessor();
            VNL_DriverControl* control =
                io->Model()->ControlAt(0, 0, common::Index(common::ControlGroup::MKeys), kKey);
            if (!control) {
                return false;
            }
            control->SetAction(
                io->Parts().ActionCreator()->CreateActionFromArchive(TypeA(), control));
            // The processor's poster is chosen by the processor; the bench
            // replaces it.
            io->Parts().SetEventPoster(std::make_unique<VNL_EventPoster>(std::move(timing)));
            return true;
        });
        if (!given) {
            std::fprintf(stderr, "the model has no M5\n");
            return nullptr;
        }
        return sink;
    }

    fixtures::UnitSimulator sim;

  private:
    template <typename F>
    auto onLoop(F&& f) -> std::invoke_result_t<F> {
        std::packaged_task<std::invoke_result_t<F>()> task(std::forward<F>(f));
        auto result = task.get_future();
        driver_->IOExecutor().post([&task] { task(); });
        return result.get();
    }

    runloop::Executor executor_;
    midi::LocalSystem system_{executor_};
    midi::DriverHost& host_ = system_.addDriver(kDriverName);
    std::unique_ptr<MIDIServerGlue> glue_;
    TesselEtherMIDIDriver* driver_ = nullptr;
};

struct PressTimes {
    std::vector<double> total;      // written by the simulator → taken by the backend
    std::vector<double> inBackend;  // the backend's own share
    std::vector<double> settling;   // then until what it sent was handled
    std::vector<double> loopback;   // a round trip just before each press
};

// Press to key-down for each press after the warm-up; empty on a lost event.
// Each press follows a loopback round trip, so that both see the same load.
PressTimes pressLatencies(std::unique_ptr<events::EventSink> backend, Settle settle, int presses) {
    bench::LoopbackPeer loopback;
    if (!loopback.connected()) {
        return {};
    }
    Rig rig;
    const bool settles = settle != nullptr;
    TimingSink* sink = rig.start(std::move(backend), std::move(settle));
    if (!sink) {
        return {};
    }
    const Bytes press = messageOf(common::Index(common::ControlGroup::MKeys), kKey, 1);
    const Bytes release = messageOf(common::Index(common::ControlGroup::MKeys), kKey, 0);
    PressTimes times;
    times.total.reserve(presses);
    times.inBackend.reserve(presses);
    times.settling.reserve(presses);
    times.loopback.reserve(presses);
    for (int i = 0; i < kWarmUp + presses; ++i) {
        const std::optional<double> trip = loopback.roundTrip();
        if (!trip) {
            return {};
        }
        // The sequence types A's key-up by itself, maybe before the release.
        const std::uint64_t downs = sink->downs();
        const std::uint64_t ups = sink->ups();
        const auto sent = Clock::now();
        if (!rig.sim.send(press)) {
            std::fprintf(stderr, "the simulator lost its connection\n");
            return {};
        }
        const auto posted = sink->waitForDown(downs);
        if (!posted) {
            std::fprintf(stderr, "press %d never became a key-down\n", i);
            return {};
        }
        if (i >= kWarmUp) {
            times.total.push_back(microseconds(posted->taken - sent));
            times.inBackend.push_back(microseconds(posted->returned - posted->called));
            if (settles) {
                times.settling.push_back(microseconds(posted->taken - posted->returned));
            }
            times.loopback.push_back(*trip);
        }
        if (!rig.sim.send(release) || !sink->waitForUp(ups)) {
            std::fprintf(stderr, "release %d never became a key-up\n", i);
            return {};
        }
    }
    return times;
}

void report(const char* name, const char* taken, const PressTimes& times) {
    const Percentiles path = percentiles(times.total);
    const Percentiles backend = percentiles(times.inBackend);
    const Percentiles settling = percentiles(times.settling);
    const Percentiles loopback = percentiles(times.loopback);
    std::printf("%s\n", name);
    std::printf("  %-28s p50 %8.1f us  p99 %8.1f us\n", "loopback TCP round trip", loopback.p50,
                loopback.p99);
    std::printf("  %-28s p50 %8.1f us  p99 %8.1f us\n", taken, path.p50, path.p99);
    std::printf("  %-28s p50 %8.1f us  p99 %8.1f us\n", "of which in the backend", backend.p50,
                backend.p99);
    if (!times.settling.empty()) {
        std::printf("  %-28s p50 %8.1f us  p99 %8.1f us\n", "then until it was handled",
                    settling.p50, settling.p99);
    }
    std::printf("  ratio to the round trip       p50 %5.2f  p99 %5.2f  %s\n",
                path.p50 / loopback.p50, path.p99 / loopback.p99,
                path.p99 <= kAimOfRoundTrip * loopback.p99 && path.p99 < kAimMicroseconds
                    ? "(aim met)"
                    : "(aim missed)");
}

}  // namespace

int main(int argc, char** argv) {
    const int presses = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultPresses;
    std::printf("latency_bench: %d presses per path, p50 and p99 in microseconds\n", presses);
    std::printf("aim: p99 within %.0fx the loopback round trip and under %.0f us\n\n",
                kAimOfRoundTrip, kAimMicroseconds);

    const PressTimes recorded =
        pressLatencies(std::make_unique<events::RecordingEventSink>(), nullptr, presses);
    if (recorded.total.empty()) {
        return 1;
    }
    report("recording event sink", "press -> key-down posted", recorded);

    if (!test::XvfbServer::available()) {
        std::printf("XTest on a private Xvfb: skipped, Xvfb is not installed\n");
        return 0;
    }
    test::XvfbServer xvfb;
    if (xvfb.display().empty()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    auto xtestSink = std::make_unique<x11::XTestEventSink>(xvfb.display());
    x11::XTestEventSink* xtestBackend = xtestSink.get();
    const PressTimes xtest = pressLatencies(
        std::move(xtestSink), [xtestBackend] { xtestBackend->sync(); }, presses);
    if (xtest.total.empty()) {
        return 1;
    }
    report("XTest on a private Xvfb", "press -> key-down handled", xtest);
    return 0;
}
