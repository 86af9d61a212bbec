#pragma once
// Flagged MIDI for the applications that use the driver: out through the
// driver's public source (nowhere without a driver), and held back while the
// owner keyset's lock holds.

#include <cstddef>
#include <cstdint>

#include "VNL_MIDI_Drivers/services/HostMIDIOutput.h"

class DriverContext;
class OwnerKeysetLock;

class HostMIDIRoad final : public HostMIDIOutput {
  public:
    HostMIDIRoad(DriverContext& context, const OwnerKeysetLock& lock)
        : context_(context), lock_(lock) {}

    void MIDIToHost(const std::uint8_t* flagged, std::size_t length) override;
    // Leaves at the next turn of the driver executor, after everything queued
    // before it, once a call fires (the driver's deferred responses).
    void DeferResponse(const std::uint8_t* flagged, std::size_t length, bool fireNow) override;
    bool OwnerLockHoldsForHost(VNL_DriverModelData& model) const override;

  private:
    DriverContext& context_;
    const OwnerKeysetLock& lock_;
};
