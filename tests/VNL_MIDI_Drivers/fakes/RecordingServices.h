#pragma once
// The driver's services as a test watches them: the editor observations the
// model asks of the agent are written to the test's list of events, in the
// order they come, with the fields of each activation kept beside. Every other
// request goes on to the agent handed over (a messenger on real ports), or,
// without one, goes unanswered as it would without an agent; the end of an
// observation goes on as well, an activation never does.
//
// Standing in for a processor's termination queue, keyset activation and host
// MIDI (in its context, for as long as this lives), termination runs and HUI
// changes join the same list of events, MIDI for applications is kept apart
// (a deferred response joins it when a call fires, as in the driver), and the
// application taken to be running is the one the test sets. Joining and
// leaving the termination queue, HUI mode itself and the owner keyset's lock
// stay the processor's.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "VNL_MIDI_Drivers/core/base/context/DriverContext.h"
#include "VNL_MIDI_Drivers/core/driver/processor/VNL_IOProcessor.h"
#include "VNL_MIDI_Drivers/services/AgentRequests.h"
#include "VNL_MIDI_Drivers/services/HostMIDIOutput.h"
#include "VNL_MIDI_Drivers/services/KeysetActivation.h"
#include "VNL_MIDI_Drivers/services/TerminationQueue.h"

namespace vnl::driver_fakes {

class RecordingServices : public AgentRequests,
                          public TerminationQueue,
                          public KeysetActivation,
                          public HostMIDIOutput {
  public:
    using Bytes = std::vector<std::uint8_t>;

    explicit RecordingServices(std::vector<std::string>& events) : events_(events) {}
    // Gone before the processor it stands in for: its own services go back in.
    ~RecordingServices() override {
        if (processor_ && &processor_->Context().Terminations() == this) {
            processor_->Services().Publish();
        }
    }
    RecordingServices(const RecordingServices&) = delete;
    RecordingServices& operator=(const RecordingServices&) = delete;

    void StandInFor(VNL_IOProcessor& processor) {
        processor_ = &processor;
        DriverContext& context = processor.Context();
        context.SetTerminations(this);
        context.SetActivation(this);
        context.SetHostMIDI(this);
    }

    // The agent that answers the requests not kept here.
    void HandOnTo(AgentRequests* agent) { agent_ = agent; }

    // The video editor's observation asked at a keyset's activation.
    struct Observation {
        bool reset, timecode, clipSelection;
        bool operator==(const Observation&) const = default;
    };

    bool RequestActivateFCPX(bool reset, bool timecode, bool clipSelection) override {
        events_.push_back("observe FCPX");
        observations.push_back({reset, timecode, clipSelection});
        return true;
    }
    bool RequestStopObserving() override {
        events_.push_back("stop observing");
        return agent_ == nullptr || agent_->RequestStopObserving();
    }

    bool RequestGlobalMouse(events::Point& point) override {
        return agent_ && agent_->RequestGlobalMouse(point);
    }
    bool RequestPositionAndSizeForWindowName(std::string_view windowName, bool partial,
                                             events::Point& point, WindowSize& size) override {
        return agent_ &&
               agent_->RequestPositionAndSizeForWindowName(windowName, partial, point, size);
    }
    bool RequestPositionAndSizeForTargetWindow(
        std::span<const common::VNL_Driver_TargetWindowInfo> targets, std::uint32_t& index,
        events::Point& point, WindowSize& size) override {
        return agent_ && agent_->RequestPositionAndSizeForTargetWindow(targets, index, point, size);
    }
    bool RequestValueOfElementWithID(std::uint32_t element, std::int32_t& value) override {
        return agent_ && agent_->RequestValueOfElementWithID(element, value);
    }
    bool SetIntValueAsStringOfElementWithID(std::uint32_t element, std::int32_t value) override {
        return agent_ && agent_->SetIntValueAsStringOfElementWithID(element, value);
    }
    bool RequestValueOfRadioGroupWithID(std::uint32_t element, std::uint32_t& index) override {
        return agent_ && agent_->RequestValueOfRadioGroupWithID(element, index);
    }
    bool RequestSetValueOfRadioGroupWithID(std::uint32_t element, std::uint32_t index) override {
        return agent_ && agent_->RequestSetValueOfRadioGroupWithID(element, index);
    }
    bool RequestPositionOfElementWithID(std::uint32_t element, events::Point& point) override {
        return agent_ && agent_->RequestPositionOfElementWithID(element, point);
    }
    bool RequestParentPositionOfElementWithID(std::uint32_t element,
                                              events::Point& point) override {
        return agent_ && agent_->RequestParentPositionOfElementWithID(element, point);
    }
    bool RequestPressAXButtonWithID(std::uint32_t element) override {
        return agent_ && agent_->RequestPressAXButtonWithID(element);
    }
    bool BuildPathToElementWithID(std::uint32_t element) override {
        return agent_ && agent_->BuildPathToElementWithID(element);
    }

    void AddToTerminationQueue(VNL_NeedsTermination* object) override {
        processor_->Services().Terminations().AddToTerminationQueue(object);
    }
    void RemoveFromTerminationQueue(VNL_NeedsTermination* object) override {
        processor_->Services().Terminations().RemoveFromTerminationQueue(object);
    }
    void RunTerminator() override { events_.push_back("release keys"); }

    // The processor's own, so that a test processor that records HUI changes
    // sees them.
    void SetHUIMode(bool on) override { processor_->SetHUIMode(on); }
    bool IsAplicationRunning(const char* bundleIdentifier, std::uint32_t) override {
        return runningApplication == bundleIdentifier;
    }

    void MIDIToHost(const std::uint8_t* flagged, std::size_t length) override {
        toHost.emplace_back(flagged, flagged + length);
    }
    void DeferResponse(const std::uint8_t* flagged, std::size_t length, bool fireNow) override {
        deferred.insert(deferred.end(), flagged, flagged + length);
        if (fireNow) {
            toHost.push_back(std::move(deferred));
            deferred.clear();
        }
    }
    bool OwnerLockHoldsForHost(VNL_DriverModelData& model) const override {
        return processor_->Services().OwnerLock().HoldsForHost(model);
    }

    std::vector<Observation> observations;
    // Flagged MIDI for applications, one entry per send (or fired deferral).
    std::vector<Bytes> toHost;
    Bytes deferred;
    std::string runningApplication;

  private:
    std::vector<std::string>& events_;
    AgentRequests* agent_ = nullptr;
    VNL_IOProcessor* processor_ = nullptr;
};

}  // namespace vnl::driver_fakes
