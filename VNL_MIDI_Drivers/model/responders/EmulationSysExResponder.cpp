/*
 * Answers the mode A and B system-exclusive handshake for one keyset. UnmapMessage drops a message
 * while the owner lock holds, or when it lacks the mode's header and device byte; otherwise the
 * command byte picks a Respond method. Each answer is one of the mode's Tables, queued through
 * QueueReply. Nothing is written for the unit, so UnmapMessage always returns 0. Only the
 * connection reply is checked, against the mode's serial number and the response to the fixed
 * challenge.
 */
#include "VNL_MIDI_Drivers/model/responders/EmulationSysExResponder.h"

#include <algorithm>

#include "VNL_MIDI_Drivers/core/base/protocol/MIDIBytes.h"
#include "VNL_MIDI_Drivers/model/VNL_DriverModelData.h"
#include "VNL_MIDI_Drivers/model/keysets/VNL_DriverKeyset.h"
#include "VNL_MIDI_Drivers/services/HostMIDIOutput.h"
#include "platform/log/Log.h"

namespace {

using C = VNL_DriverEmulationConstants;

// A connection reply carries the serial number at the data position and the challenge response
// right after its kSerialLength bytes; ReplyIsRight compares both in place.
constexpr std::size_t kReplySerialPosition = C::kDataPosition;
constexpr std::size_t kReplyResponsePosition = kReplySerialPosition + C::kSerialLength;

}  // namespace

EmulationSysExResponder::EmulationSysExResponder(VNL_DriverKeyset* keyset, const Tables& tables)
    : VNL_Driver_EmulationResponder(keyset), tables_(tables) {}

std::uint32_t EmulationSysExResponder::StatusBytes(std::span<std::uint8_t> buffer) {
    // An empty buffer gets no status byte and a count of 0; otherwise the one byte written is
    // kSysExStart.
    if (buffer.empty()) {
        return 0;
    }
    buffer[0] = kSysExStart;
    return 1;
}

bool EmulationSysExResponder::OwnerLockHolds() const {
    VNL_DriverKeyset* keyset = OwningKeyset();
    // A missing keyset, model or host counts as no lock, so the message is still answered.
    VNL_DriverModelData* model = keyset ? keyset->Model() : nullptr;
    const HostMIDIOutput* host = HostMIDI();
    return model && host && host->OwnerLockHoldsForHost(*model);
}

bool EmulationSysExResponder::IsOurs(std::span<const std::uint8_t> message) const {
    // The length test comes first, so the header compare and the device-byte read run only on a
    // message of at least kShortestCommand bytes; the device byte is what keeps mode A and mode B
    // apart.
    return message.size() >= C::kShortestCommand &&
           C::ByteStreamsMatch(message.data(), C::kEmulationModeABSysexHeader.data(),
                               C::kEmulationModeABSysexHeader.size()) &&
           message[C::kDeviceBytePosition] == tables_.deviceByte;
}

std::uint32_t EmulationSysExResponder::UnmapMessage(std::span<const std::uint8_t> message,
                                                    std::span<std::uint8_t>) {
    if (OwnerLockHolds() || !IsOurs(message)) {
        return 0;
    }
    // Unknown commands fall to the default and get no answer.
    switch (message[C::kCommandPosition]) {
        case C::kDeviceQuery:
            RespondToDeviceQuery(message);
            break;
        case C::kHostConnectionReply:
            RespondToConnectionReply(message);
            break;
        case C::kGoOffline:
            RespondToOfflineMessage(message);
            break;
        case C::kVersionRequest:
            RespondToVersionRequest(message);
            break;
        default:
            break;
    }
    return 0;
}

void EmulationSysExResponder::FirstMessageToHost() {
    QueueReply(tables_.hostConnectionQuery, true);
}

void EmulationSysExResponder::RespondToDeviceQuery(std::span<const std::uint8_t>) {
    // The device response is queued without firing, so it leaves together with the connection
    // query in the same turn, response first.
    QueueReply(tables_.deviceQuery, false);
    QueueReply(tables_.hostConnectionQuery, true);
}

bool EmulationSysExResponder::ReplyIsRight(std::span<const std::uint8_t> message) const {
    if (message.size() != C::kHostConnectionReplyLength) {
        return false;
    }
    // Computed from the one constant challenge, so every host must send back the same response
    // bytes.
    const C::Challenge response = C::ChallengeResponse(C::kChallenge);
    return C::ByteStreamsMatch(message.data() + kReplySerialPosition, tables_.serial.data(),
                               C::kSerialLength) &&
           C::ByteStreamsMatch(message.data() + kReplyResponsePosition, response.data(),
                               C::kChallengeLength);
}

// The host proves that it speaks the protocol with the response to our
// challenge, as the published handshake asks; a wrong one gets the
// connection error, which keeps the surface off line for that host.
void EmulationSysExResponder::RespondToConnectionReply(std::span<const std::uint8_t> message) {
    if (ReplyIsRight(message)) {
        // %.7s reads at most seven bytes of the serial.
        VNL_LOG_LIMITED(LOG_INFO, "emulated surface %02X: a host went on line (serial %.7s)",
                        tables_.deviceByte, reinterpret_cast<const char*>(tables_.serial.data()));
        QueueReply(tables_.hostConnectionConfirmation, true);
        return;
    }
    VNL_LOG_LIMITED(LOG_INFO,
                    "emulated surface %02X: refused a host's connection reply of %zu bytes: wrong "
                    "serial number or challenge response",
                    tables_.deviceByte, message.size());
    QueueReply(tables_.hostConnectionError, true);
}

void EmulationSysExResponder::RespondToOfflineMessage(std::span<const std::uint8_t>) {}

void EmulationSysExResponder::RespondToVersionRequest(std::span<const std::uint8_t>) {
    QueueReply(tables_.versionReply, true);
}
