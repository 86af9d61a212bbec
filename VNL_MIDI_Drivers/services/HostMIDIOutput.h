#pragma once
// MIDI for the applications that use the driver (its public source): what
// MIDI and emulation actions send when a control moves, and the replies the
// keyset's emulation responders give to a host's handshake.

#include <cstddef>
#include <cstdint>

class VNL_DriverModelData;

class HostMIDIOutput {
  public:
    virtual ~HostMIDIOutput() = default;
    // Flagged MIDI, sent at once.
    virtual void MIDIToHost(const std::uint8_t* flagged, std::size_t length) = 0;
    // Flagged MIDI that must not leave from within the call that delivered a
    // host message: it leaves once a call fires, after what was queued before.
    virtual void DeferResponse(const std::uint8_t* flagged, std::size_t length, bool fireNow) = 0;
    // Whether host messages are held back because the owner keyset's
    // application runs while another keyset is selected.
    virtual bool OwnerLockHoldsForHost(VNL_DriverModelData& model) const = 0;
};
