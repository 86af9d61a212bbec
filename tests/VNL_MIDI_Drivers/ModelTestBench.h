#pragma once
// What the driver model needs around it in a test: a driver context with the
// device message tables, the two factories, an I/O processor that records what
// would go to the unit, services that record what the model asks of them, and
// a master timer stepped by hand. Keysets, layers
// and controls built on their own take owner() as their model, through which
// they reach the context.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "VNL_MIDI_Drivers/actions/Tessel_DriverStandardActions.h"
#include "VNL_MIDI_Drivers/core/base/context/DriverContext.h"
#include "VNL_MIDI_Drivers/core/base/context/VNLMasterTimer.h"
#include "VNL_MIDI_Drivers/core/base/protocol/Tessel_Driver_Constants.h"
#include "VNL_MIDI_Drivers/core/driver/processor/VNL_IOProcessor.h"
#include "VNL_MIDI_Drivers/model/Tessel_DriverModelData.h"
#include "VNL_MIDI_Drivers/model/controls/Tessel_DriverStandardControls.h"
#include "platform/plist/Xml.h"
#include "platform/runloop/ManualClock.h"
#include "tests/VNL_MIDI_Drivers/fakes/RecordingServices.h"

namespace vnl::driver_tests {

using Bytes = std::vector<std::uint8_t>;

// Records every message written to the unit and the calls the model makes;
// `events` keeps the calls in order, shared with the test's own records.
class OutputRecordingIOProcessor : public VNL_IOProcessor {
  public:
    using VNL_IOProcessor::VNL_IOProcessor;

    void CustomQueueOutputMessage(const std::uint8_t* bytes, std::size_t length) override {
        sent.emplace_back(bytes, bytes + length);
    }
    void SetHUIMode(bool on) override {
        VNL_IOProcessor::SetHUIMode(on);
        events.push_back(on ? "HUI on" : "HUI off");
    }

    std::vector<Bytes> sent;
    std::vector<std::string> events;
    // What the model asks of the driver's services, in place of the
    // processor's own: the agent's requests too (the bench puts it in).
    driver_fakes::RecordingServices recorder{events};
    // Flagged MIDI for applications, one entry per send (or fired deferral).
    std::vector<Bytes>& toHost = recorder.toHost;
    Bytes& deferred = recorder.deferred;
    std::string& runningApplication = recorder.runningApplication;
};

class ModelBench : public ::testing::Test {
  protected:
    ModelBench() {
        context.SetDriverConstants(&constants);
        context.SetControlCreator(&controlFactory);
        context.SetActionCreator(&actionFactory);
        context.SetAgent(&services);
        services.StandInFor(io);
    }

    // A model on the bench's context, from a stored model value (none: the
    // default model).
    std::unique_ptr<Tessel_DriverModelData> makeModel(
        const std::optional<plist::Value>& stored = std::nullopt) {
        return Tessel_DriverModelData::MakeModelData(context, stored);
    }
    // The model that parts built on their own belong to.
    VNL_DriverModelData* owner() {
        if (!owner_) {
            owner_ = makeModel();
        }
        return owner_.get();
    }

    void advance(double seconds) {
        clock.advance(std::chrono::duration_cast<runloop::Clock::Duration>(
            std::chrono::duration<double>(seconds)));
    }
    void tick() { timer.TimerTask(); }
    // Runs the master timer for the given time (rounded up to whole periods)
    // as the driver's executor would: a tick only where the timer has set
    // one, so that a client that lets it sleep through its due run is caught.
    void runFor(double seconds) {
        const int periods = static_cast<int>(seconds / VNLMasterTimer::kDriverPeriod) + 1;
        const runloop::Clock::TimePoint end =
            clock.now() + periods * std::chrono::duration_cast<runloop::Clock::Duration>(
                                        std::chrono::duration<double>(VNLMasterTimer::kDriverPeriod));
        for (auto next = timer.NextTick(); next && *next <= end; next = timer.NextTick()) {
            clock.advance(*next - clock.now());
            tick();
        }
        clock.advance(end - clock.now());
    }

    // The message the device tables build for a control in a state.
    Bytes controlMessage(std::uint32_t group, std::uint32_t control, std::int32_t value) {
        std::uint8_t buffer[64];
        std::uint32_t length = sizeof buffer;
        constants.ControlAndGroupToOutgoingMIDIMessage(group, control, value, buffer, length, true);
        return Bytes(buffer, buffer + length);
    }
    Bytes displayMessage(std::uint32_t group, std::uint32_t display, std::string_view text) {
        std::uint8_t buffer[128];
        std::uint32_t length = sizeof buffer;
        constants.DisplayGroupAndTextToOutgoingMIDIMessage(group, display, text, buffer, length, 0,
                                                           true);
        return Bytes(buffer, buffer + length);
    }
    std::size_t countSent(const Bytes& message) const {
        std::size_t n = 0;
        for (const auto& m : io.sent) {
            n += m == message ? 1 : 0;
        }
        return n;
    }

    runloop::ManualClock clock{runloop::Clock::TimePoint(std::chrono::seconds(1000))};
    VNLMasterTimer timer{VNLMasterTimer::kDriverPeriod, nullptr, clock};
    DriverContext context{&timer};
    Tessel_Driver_Constants constants;
    Tessel_DriverStandardControls controlFactory;
    Tessel_DriverStandardActions actionFactory;
    OutputRecordingIOProcessor io{context};
    // The agent's requests go to the processor's list of events.
    driver_fakes::RecordingServices& services = io.recorder;

  private:
    std::unique_ptr<Tessel_DriverModelData> owner_;
};

inline std::string fixturePath(const std::string& name) {
    const char* root = std::getenv("VNL_SOURCE_DIR");
    return std::string(root ? root : ".") + "/tests/VNL_MIDI_Drivers/fixtures/" + name;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace vnl::driver_tests
