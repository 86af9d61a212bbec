#pragma once
// A keyset's answer to the handshake of the control surface it emulates
// (emulation modes A, B and C, see VNL_DriverEmulationConstants). It listens
// to host MIDI through its keyset's unmapper from birth to death, writes
// nothing for the unit (so a handshake message stays free to pass on), and
// announces the surface each time its keyset becomes the active one.
//
// Replies go to the host applications through the context's deferred
// responses: they leave at the next turn of the driver executor, in the order
// they were queued, never from within the call that delivered the host
// message. The driver runs every part on that one executor, so queueing never
// meets a reader on another thread and no reply is lost to a busy ring.

#include <cstdint>
#include <memory>
#include <span>

#include "VNL_MIDI_Drivers/model/responders/VNL_Driver_MIDIResponder.h"

class HostMIDIOutput;

class VNL_Driver_EmulationResponder : public VNL_Driver_MIDIResponder {
  public:
    // The responder of an emulation mode for the keyset (joined to its
    // unmapper); none for mode 0 and unknown modes.
    static std::unique_ptr<VNL_Driver_EmulationResponder> Make(std::uint32_t mode,
                                                               VNL_DriverKeyset* keyset);

    explicit VNL_Driver_EmulationResponder(VNL_DriverKeyset* keyset);

    // The mode's first message to the host: the surface is there.
    virtual void FirstMessageToHost() = 0;

    std::uint32_t UnmappedMessageLength() override { return 0; }
    std::uint32_t UnmappedMessage(std::int32_t, std::span<std::uint8_t>) override { return 0; }
    std::uint32_t MappedMessage(std::span<std::uint8_t>) override { return 0; }

  protected:
    // Queues a whole MIDI message for the host in the flagged form; fire
    // sends what is queued at the next turn of the executor.
    void QueueReply(std::span<const std::uint8_t> message, bool fire);
    void QueueFlaggedReply(std::span<const std::uint8_t> flagged, bool fire);
    HostMIDIOutput* HostMIDI() const;
};
