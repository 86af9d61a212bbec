#pragma once
// Services that record what the model asks of the driver, put in the context
// in place of the processor's own for as long as they live: termination runs
// and HUI changes in one list of events in call order, MIDI for applications
// apart (a deferred response joins it when a call fires, as in the driver),
// and the application taken to be running as the test sets it. Joining and
// leaving the termination queue, HUI mode itself and the owner keyset's lock
// stay the processor's.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "VNL_MIDI_Drivers/core/base/context/DriverContext.h"
#include "VNL_MIDI_Drivers/core/driver/processor/VNL_IOProcessor.h"
#include "VNL_MIDI_Drivers/services/HostMIDIOutput.h"
#include "VNL_MIDI_Drivers/services/KeysetActivation.h"
#include "VNL_MIDI_Drivers/services/TerminationQueue.h"

namespace vnl::driver_fakes {

class RecordingServices : public TerminationQueue, public KeysetActivation, public HostMIDIOutput {
  public:
    using Bytes = std::vector<std::uint8_t>;

    RecordingServices(DriverContext& context, VNL_IOProcessor& processor)
        : context_(context), processor_(processor) {
        context_.SetTerminations(this);
        context_.SetActivation(this);
        context_.SetHostMIDI(this);
    }
    // Gone before the processor: its own services go back in.
    ~RecordingServices() override {
        if (context_.Terminations() == this) {
            processor_.Services().Publish();
        }
    }
    RecordingServices(const RecordingServices&) = delete;
    RecordingServices& operator=(const RecordingServices&) = delete;

    void AddToTerminationQueue(VNL_NeedsTermination* object) override {
        processor_.Services().Terminations().AddToTerminationQueue(object);
    }
    void RemoveFromTerminationQueue(VNL_NeedsTermination* object) override {
        processor_.Services().Terminations().RemoveFromTerminationQueue(object);
    }
    void RunTerminator() override { events.push_back("release keys"); }

    // The processor's own, so that a test processor that records HUI changes
    // sees them.
    void SetHUIMode(bool on) override { processor_.SetHUIMode(on); }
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
        return processor_.Services().OwnerLock().HoldsForHost(model);
    }

    std::vector<std::string> events;
    // Flagged MIDI for applications, one entry per send (or fired deferral).
    std::vector<Bytes> toHost;
    Bytes deferred;
    std::string runningApplication;

  private:
    DriverContext& context_;
    VNL_IOProcessor& processor_;
};

}  // namespace vnl::driver_fakes
