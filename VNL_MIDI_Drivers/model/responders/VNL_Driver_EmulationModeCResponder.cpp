/*
 * Answers the mode C ping for a keyset. A message that begins with the handshake request gets the
 * prebuilt flagged reply, and the same reply goes out unasked as the first message to the host.
 */
#include "VNL_MIDI_Drivers/model/responders/VNL_Driver_EmulationModeCResponder.h"

#include "VNL_MIDI_Drivers/core/base/protocol/VNL_DriverEmulationConstants.h"
#include "platform/log/Log.h"

namespace {

using C = VNL_DriverEmulationConstants;

}  // namespace

VNL_Driver_EmulationModeCResponder::VNL_Driver_EmulationModeCResponder(VNL_DriverKeyset* keyset)
    : VNL_Driver_EmulationResponder(keyset) {
    VNL_LOG_LIMITED(LOG_INFO, "VNL_Driver_EmulationModeCResponder()");
    SetRespondsToMIDI(true);
}

std::uint32_t VNL_Driver_EmulationModeCResponder::StatusBytes(std::span<std::uint8_t> buffer) {
    if (buffer.empty()) {
        return 0;
    }
    // An empty buffer gets nothing; otherwise the one status byte is the request's first byte.
    buffer[0] = C::kModeCHandshakeRequest[0];
    return 1;
}

std::uint32_t VNL_Driver_EmulationModeCResponder::UnmapMessage(
    std::span<const std::uint8_t> message, std::span<std::uint8_t>) {
    // This is a prefix match: a longer message that begins with the request is answered too. The
    // reply is already flagged, so it skips WithFlags.
    if (message.size() >= C::kModeCHandshakeRequest.size() &&
        C::ByteStreamsMatch(message.data(), C::kModeCHandshakeRequest.data(),
                            C::kModeCHandshakeRequest.size())) {
        QueueFlaggedReply(C::kModeCHandshakeReplyWithFlag, true);
    }
    return 0;
}

void VNL_Driver_EmulationModeCResponder::FirstMessageToHost() {
    QueueFlaggedReply(C::kModeCHandshakeReplyWithFlag, true);
}
