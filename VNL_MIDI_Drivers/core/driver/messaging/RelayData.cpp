/*
 * Wraps raw bytes for one relay target in a server record and forwards it to the agent, sent only
 * if the agent's port takes it at once.
 */
#include "VNL_MIDI_Drivers/core/driver/messaging/RelayData.h"

#include "VNLCommon/MessageCodes.h"
#include "VNLCommon/VNL_RemoteMessaging.h"
#include "VNL_MIDI_Drivers/core/driver/messaging/MessengerPorts.h"

vnl::ports::Status SendRelayData(MessengerPorts& ports, std::uint32_t targetID,
                                 std::span<const std::uint8_t> bytes) {
    vnl::common::SServerSpec record(targetID, bytes);
    const auto payload = record.Serialize();
    // An empty serialization means the record could not hold these bytes, so nothing is sent.
    if (payload.empty()) {
        return vnl::ports::Status::TooLarge;
    }
    return ports.ForwardToAgent(vnl::common::message::kServerData, payload);
}
