/*
 * Builds the responder for an emulation mode and gives its subclasses one path for replies.
 * QueueReply turns a plain MIDI message into the flagged form in a stack buffer. QueueFlaggedReply
 * then hands it to the host MIDI output, found through the keyset's model context.
 */
#include "VNL_MIDI_Drivers/model/responders/VNL_Driver_EmulationResponder.h"

#include <array>

#include "VNL_MIDI_Drivers/core/base/context/DriverContext.h"
#include "VNL_MIDI_Drivers/core/base/protocol/VNL_DriverEmulationConstants.h"
#include "VNL_MIDI_Drivers/model/VNL_DriverModelData.h"
#include "VNL_MIDI_Drivers/model/keysets/VNL_DriverKeyset.h"
#include "VNL_MIDI_Drivers/model/responders/VNL_Driver_EmulationModeAResponder.h"
#include "VNL_MIDI_Drivers/model/responders/VNL_Driver_EmulationModeBResponder.h"
#include "VNL_MIDI_Drivers/model/responders/VNL_Driver_EmulationModeCResponder.h"
#include "VNL_MIDI_Drivers/services/HostMIDIOutput.h"

namespace {

// Room for the longest handshake message in the flagged form.
constexpr std::size_t kFlaggedRoom = 64;

}  // namespace

std::unique_ptr<VNL_Driver_EmulationResponder> VNL_Driver_EmulationResponder::Make(
    std::uint32_t mode, VNL_DriverKeyset* keyset) {
    // The mode constant chooses the class; modes A and B share EmulationSysExResponder and differ
    // only in their tables.
    switch (mode) {
        case VNL_DriverEmulationConstants::kEmulationModeA:
            return std::make_unique<VNL_Driver_EmulationModeAResponder>(keyset);
        case VNL_DriverEmulationConstants::kEmulationModeB:
            return std::make_unique<VNL_Driver_EmulationModeBResponder>(keyset);
        case VNL_DriverEmulationConstants::kEmulationModeC:
            return std::make_unique<VNL_Driver_EmulationModeCResponder>(keyset);
        default:
            return nullptr;
    }
}

VNL_Driver_EmulationResponder::VNL_Driver_EmulationResponder(VNL_DriverKeyset* keyset)
    : VNL_Driver_MIDIResponder(keyset) {}

HostMIDIOutput* VNL_Driver_EmulationResponder::HostMIDI() const {
    // Any missing link, keyset or context, yields no host.
    const DriverContext* context = OwningKeyset() ? ContextOf(OwningKeyset()->Model()) : nullptr;
    return context ? context->HostMIDI() : nullptr;
}

void VNL_Driver_EmulationResponder::QueueReply(std::span<const std::uint8_t> message, bool fire) {
    // kFlaggedRoom bytes must hold the flagged form of the longest handshake message; WithFlags
    // reports how many bytes it wrote, and only those are queued.
    std::array<std::uint8_t, kFlaggedRoom> flagged{};
    const std::uint32_t length = VNL_DriverEmulationConstants::WithFlags(message, flagged);
    QueueFlaggedReply(std::span(flagged).first(length), fire);
}

void VNL_Driver_EmulationResponder::QueueFlaggedReply(std::span<const std::uint8_t> flagged,
                                                      bool fire) {
    // Without a host output the reply is dropped, not held for later.
    if (HostMIDIOutput* host = HostMIDI()) {
        host->DeferResponse(flagged.data(), flagged.size(), fire);
    }
}
