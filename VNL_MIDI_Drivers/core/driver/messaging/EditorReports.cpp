/*
 * Sends the editor link's traffic through the messenger's ports when they are set, and does
 * nothing when they are not. Control reports go to one client, relay bytes go to one relay target,
 * and raw data goes to every client, starting with the one named.
 */
#include "VNL_MIDI_Drivers/core/driver/messaging/EditorReports.h"

#include "VNLCommon/MessageCodes.h"
#include "VNLCommon/VNL_RemoteMessaging.h"
#include "VNL_MIDI_Drivers/core/driver/messaging/MessengerPorts.h"
#include "VNL_MIDI_Drivers/core/driver/messaging/RelayData.h"

void EditorReports::ReportControl(std::uint32_t code, std::uint32_t client, std::uint32_t group,
                                  std::uint32_t control, std::uint32_t axis, std::int32_t value) {
    if (ports_ != nullptr) {
        // The record is built from group, control, value and axis, in that order, and serialized
        // for the client.
        vnl::common::SControlSpec record(group, control, value, axis);
        ports_->SendToClient(client, code, record.Serialize());
    }
}

bool EditorReports::SendToRelay(std::uint32_t targetID, const std::uint8_t* bytes,
                                std::uint32_t length) {
    // Returns false both without ports and when the relay write gives any status but Ok, so a
    // caller cannot tell these two apart.
    return ports_ != nullptr &&
           SendRelayData(*ports_, targetID, {bytes, length}) == vnl::ports::Status::Ok;
}

void EditorReports::SendRawData(std::uint32_t clientID, const std::uint8_t* bytes,
                                std::uint32_t length) {
    if (ports_ != nullptr) {
        ports_->ForwardToEveryClient(clientID, vnl::common::message::kRawData, {bytes, length});
    }
}
