#pragma once
// What an action needs around it in a test: a driver context with the unit's
// message tables, the product factories, the default model (keyset 0 with all
// its layers and controls), an I/O processor that records what would leave
// the driver, services that record what the actions ask of the agent, and a
// recording event sink as its event poster's backend.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "VNLCommon/VNL_KeyStrings.h"
#include "VNL_MIDI_Drivers/actions/VNL_DriverAction.h"
#include "VNL_MIDI_Drivers/core/base/context/DriverContext.h"
#include "VNL_MIDI_Drivers/core/driver/output/VNL_EventPoster.h"
#include "VNL_MIDI_Drivers/core/driver/processor/VNL_IOProcessor.h"
#include "VNL_MIDI_Drivers/model/Tessel_DriverModelData.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverControl.h"
#include "platform/events/RecordingEventSink.h"
#include "platform/plist/Value.h"
#include "tests/VNL_MIDI_Drivers/fakes/FakeHostMIDIOutput.h"
#include "tests/VNL_MIDI_Drivers/fakes/RecordingServices.h"
#include "tests/VNL_MIDI_Drivers/fakes/ServiceBench.h"

namespace vnl::action_tests {

using Bytes = std::vector<std::uint8_t>;
using Event = events::RecordingEventSink::Event;
using Kind = Event::Kind;
using events::Point;
namespace keys = common;

// Records what goes to the unit and to applications; events go through the
// real poster.
class ActionIOProcessor : public VNL_IOProcessor {
  public:
    explicit ActionIOProcessor(DriverContext& context) : VNL_IOProcessor(context) {
        context.SetHostMIDI(&host);
    }
    // Its own services go back in before it goes.
    ~ActionIOProcessor() override { Services().Publish(); }
    ActionIOProcessor(const ActionIOProcessor&) = delete;
    ActionIOProcessor& operator=(const ActionIOProcessor&) = delete;

    void CustomQueueOutputMessage(const std::uint8_t* bytes, std::size_t length) override {
        toUnit.emplace_back(bytes, bytes + length);
    }

    std::vector<Bytes> toUnit;
    driver_fakes::FakeHostMIDIOutput host;
    std::vector<Bytes>& toHost = host.sent;
};

class ActionBench : public driver_fakes::ServiceBench {
  public:
    ActionBench() : ServiceBench(Model::Later) {
        context.SetAgent(&services);
        auto recording = std::make_unique<events::RecordingEventSink>();
        sink = recording.get();
        io.Parts().SetEventPoster(std::make_unique<VNL_EventPoster>(std::move(recording)));
        MakeModel();
    }
    // The model's actions let go of what they hold through the processor's
    // services: the model goes first.
    ~ActionBench() { model.reset(); }
    ActionBench(const ActionBench&) = delete;
    ActionBench& operator=(const ActionBench&) = delete;

    std::vector<Event> takeEvents() {
        std::vector<Event> seen = sink->events();
        sink->clear();
        return seen;
    }

    ActionIOProcessor io{context};
    // The observations the actions ask of the agent, in order.
    std::vector<std::string> agentEvents;
    driver_fakes::RecordingServices services{agentEvents};
    events::RecordingEventSink* sink = nullptr;
};

}  // namespace vnl::action_tests
