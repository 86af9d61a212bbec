/*
 * Sends the product's messages to the driver through the inherited private messenger. Flag and
 * bank messages travel as one serialized integer record under their message code. The button-group
 * and LCD-button updates instead build a property-list dictionary under the shared key strings and
 * go through sendProperties. Each send method returns the bool of the underlying send call
 * unchanged. The constructor fixes the client ID and port name, so every message from one object
 * goes to the same port.
 */
#include "app/model/TesselMessenger.h"

#include "VNLCommon/MessageCodes.h"
#include "VNLCommon/VNL_KeyStrings.h"
#include "VNLCommon/VNL_RemoteMessaging.h"
#include "app/model/VNLArchiveValues.h"

namespace vnl::app {

using namespace common::message;

// Only the loop and the delegate come from the caller; the client ID and the port name are common
// constants handed to the base.
TesselMessenger::TesselMessenger(MessengerLoop loop, VNLMessengerDelegate& controller)
    : VNL_PrivateMessenger(loop, common::kEditorClientID, common::VNL_TesselCFMessagePortName,
                           controller) {}

// Wraps value in a one-integer record and sends its serialized bytes under code; every flag and
// bank message below funnels through here.
bool TesselMessenger::sendOneInt(std::uint32_t code, std::uint32_t value) {
    common::SOneIntSpec record(value);
    return sendMessageWithId(code, record.Serialize());
}

// The flag is turned into 1 or 0 explicitly because the record carries an unsigned integer, not a
// bool.
bool TesselMessenger::sendStandaloneKDState(bool on) {
    return sendOneInt(kStandaloneKD, on ? 1 : 0);
}

bool TesselMessenger::sendStandaloneKDWState(bool on) {
    return sendOneInt(kStandaloneKDW, on ? 1 : 0);
}

bool TesselMessenger::sendStandaloneKDW2State(bool on) {
    return sendOneInt(kStandaloneKDW2, on ? 1 : 0);
}

bool TesselMessenger::sendStandaloneKyState(bool on) {
    return sendOneInt(kStandaloneKy, on ? 1 : 0);
}

// The bank number is forwarded as given; no range check happens on this side.
bool TesselMessenger::sendChangeTesselKyBankMessage(std::uint32_t bank) {
    return sendOneInt(kTesselKyBank, bank);
}

bool TesselMessenger::sendChangeTesselKyParamBankMessage(std::uint32_t bank) {
    return sendOneInt(kTesselKyParameterBank, bank);
}

bool TesselMessenger::sendChangeTesselKyActionBankMessage(std::uint32_t bank) {
    return sendOneInt(kTesselKyActionBank, bank);
}

bool TesselMessenger::sendUpdateTesselKyGroupsMessage(const plist::Array& groups,
                                                      std::int64_t keyset) {
    // The keyset index travels in the same dictionary as the groups, so one message carries both.
    plist::Dict dict;
    put(dict, common::VNL_Key_TesselKyButtonGroups, groups);
    put(dict, common::VNL_Key_KeysetIndex, keyset);
    return sendProperties(dict, kTesselKyButtonGroups);
}

bool TesselMessenger::updateTesselKyLCDButtons(const plist::Dict& buttons,
                                               const plist::Dict& displays, std::int64_t keyset,
                                               std::int64_t layer) {
    // Both dictionaries are nested whole under their own keys, next to the keyset and layer
    // indices, in a single kTesselKyLCDButtons message.
    plist::Dict dict;
    put(dict, common::VNL_Key_KeysetIndex, keyset);
    put(dict, common::VNL_Key_LayerIndex, layer);
    put(dict, common::NL_Key_TesselKyLCDButtonList, buttons);
    put(dict, common::NL_Key_TesselKyLCDButtonDisplayList, displays);
    return sendProperties(dict, kTesselKyLCDButtons);
}

}  // namespace vnl::app
