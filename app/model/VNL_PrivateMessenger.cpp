/*
 * Turns configuration-model edits into messages for the driver, and reads the driver's replies and
 * pushed messages for this application. Small fixed-layout values go out as records serialized by
 * the shared message-table types. Control, display and keyset changes go out as XML property-list
 * dictionaries whose keys locate the target by keyset, layer, group and index. Requests block
 * through the base class, and each reply is checked against the message table's size before it is
 * deserialized. Incoming connect-state and current-control messages are size-checked and forwarded
 * to the delegate; every other code falls through to the base handler.
 */
#include "app/model/VNL_PrivateMessenger.h"

#include "VNLCommon/MessageCodes.h"
#include "VNLCommon/MessageTable.h"
#include "VNLCommon/VNL_KeyStrings.h"
#include "VNLCommon/VNL_RemoteMessaging.h"
#include "app/model/VNL4WayControl.h"
#include "app/model/VNLArchiveValues.h"
#include "app/model/VNLControl.h"
#include "app/model/VNLJogControl.h"
#include "app/model/VNLJoystickControl.h"
#include "app/model/VNLKeyset.h"
#include "app/model/VNLModelData.h"
#include "app/model/VNLMultiColorButtonControl.h"
#include "app/model/VNLNULLAction.h"
#include "app/model/VNLNULLDisplayAction.h"
#include "platform/plist/Xml.h"

namespace vnl::app {

namespace {

using namespace common::message;
using common::VNL_Key_ActionObject;

// Gives the on-color of the two control kinds that have one, trying the four-way kind first. has
// is written on every path, so callers can tell a real color from the 0 returned for other kinds.
std::int64_t onColorOf(const VNLControl& control, bool& has) {
    if (const auto* trackball = dynamic_cast<const VNL4WayControl*>(&control)) {
        has = true;
        return trackball->onColor();
    }
    if (const auto* button = dynamic_cast<const VNLMultiColorButtonControl*>(&control)) {
        has = true;
        return button->onColor();
    }
    has = false;
    return 0;
}

// Archives an action through its own writeTo into a fresh dictionary, so it can be nested under
// the action key.
plist::Dict archiveOf(const VNLAction& action) {
    plist::Dict dict;
    action.writeTo(dict);
    return dict;
}

// The entry and code of one property of a control; false when the control
// does not have that property.
bool propertyEntry(ControlProperty property, const VNLControl& control, plist::Dict& dict,
                   std::uint32_t& code) {
    // On success, code and the dictionary entry are both set. On false the caller must discard
    // dict and code, since some cases have already written them.
    switch (property) {
        // A control without an action still sends an archived null action, so an Action message
        // always carries an action object under this key.
        case ControlProperty::Action:
            code = kInsertAction;
            put(dict, VNL_Key_ActionObject,
                control.action() ? archiveOf(*control.action()) : archiveOf(VNLNULLAction()));
            return true;
        case ControlProperty::Latch:
            code = kControlLatch;
            // The latched state travels as the integer 1 or 0.
            put(dict, common::VNL_Key_Latched, std::int64_t{control.latched() ? 1 : 0});
            return true;
        case ControlProperty::OnColor: {
            bool has = false;
            const std::int64_t color = onColorOf(control, has);
            code = kControlColor;
            put(dict, common::VNL_Key_OnColor, color);
            // The code and entry are written before the result is known. A control of neither
            // color kind returns false here, and the caller sends nothing.
            return has;
        }
        case ControlProperty::Brightness: {
            const auto* trackball = dynamic_cast<const VNL4WayControl*>(&control);
            // Both the dynamic type and the reported control type must be four-way; an object of
            // that class that reports another type is refused.
            if (!trackball || control.vnlControlType() != ControlType::FourWay) {
                return false;
            }
            code = kControlBrightness;
            put(dict, common::VNL_Key_Brightness, trackball->brightness());
            return true;
        }
        // This case always succeeds. With no user name, the message carries only the control path.
        case ControlProperty::UserName:
            code = kControlUserName;
            if (control.userName()) {
                put(dict, common::VNL_Key_UserName, *control.userName());
            }
            return true;
        case ControlProperty::OffColor: {
            const auto* button = dynamic_cast<const VNLMultiColorButtonControl*>(&control);
            if (!button) {
                return false;
            }
            code = kControlOffColor;
            put(dict, common::VNL_Key_OffColor, button->offColor());
            return true;
        }
        case ControlProperty::JogSensitivity: {
            const auto* jog = dynamic_cast<const VNLJogControl*>(&control);
            // Same double check as for brightness, here against the jog type.
            if (!jog || control.vnlControlType() != ControlType::Jog) {
                return false;
            }
            code = kJogSensitivity;
            put(dict, common::VNL_Key_JogSensitivity, jog->sensitivity());
            return true;
        }
        case ControlProperty::JoystickSensitivity: {
            const auto* joystick = dynamic_cast<const VNLJoystickControl*>(&control);
            if (!joystick || control.vnlControlType() != ControlType::Joystick) {
                return false;
            }
            code = kJoystickSensitivity;
            // The sensitivity is widened to the 64-bit integer type stored in the dictionary.
            put(dict, common::VNL_Key_Joystick_Sensitivity,
                static_cast<std::int64_t>(joystick->joystickSensitivity()));
            return true;
        }
    }
    // Reached only for a property value outside the listed enumerators.
    return false;
}

}  // namespace

// All port setup and registration happen in the base constructor.
VNL_PrivateMessenger::VNL_PrivateMessenger(MessengerLoop loop, std::uint32_t localID,
                                           std::string remotePortName, VNLMessengerDelegate& owner)
    : VNL_CarbonCocoaMessenger(loop, localID, std::move(remotePortName), owner) {}

bool VNL_PrivateMessenger::sendChangeEditKeysetMessage(std::int64_t keyset) {
    // The keyset index is carried as a 32-bit value in the fixed record.
    common::SKeysetIndexSpec record(static_cast<std::uint32_t>(keyset));
    return sendMessageWithId(kEditKeyset, record.Serialize());
}

bool VNL_PrivateMessenger::sendChangeEditLayerMessage(std::int64_t layer) {
    common::SLayerIndexSpec record(static_cast<std::uint32_t>(layer));
    return sendMessageWithId(kEditLayer, record.Serialize());
}

bool VNL_PrivateMessenger::sendEmulationModeMessage(std::uint64_t mode) {
    common::SOneIntSpec record(static_cast<std::uint32_t>(mode));
    return sendMessageWithId(kEmulationMode, record.Serialize());
}

bool VNL_PrivateMessenger::sendProperties(const plist::Dict& properties, std::uint32_t code) {
    // The whole dictionary becomes XML text, and that text's bytes, without a terminating zero,
    // form the payload.
    const std::string xml = plist::writeXml(plist::Value(properties));
    return sendMessageWithId(
        code, std::span(reinterpret_cast<const std::uint8_t*>(xml.data()), xml.size()));
}

// This is the shared prefix of every control and display message. For displays, the display index
// goes under the control-index key.
plist::Dict VNL_PrivateMessenger::controlPath(std::int64_t keyset, std::int64_t layer,
                                              std::int64_t group, std::int64_t control) {
    plist::Dict dict;
    put(dict, common::VNL_Key_KeysetIndex, keyset);
    put(dict, common::VNL_Key_LayerIndex, layer);
    put(dict, common::VNL_Key_GroupID, group);
    put(dict, common::VNL_Key_ControlIndex, control);
    return dict;
}

bool VNL_PrivateMessenger::updateProperty(ControlProperty property, std::int64_t keyset,
                                          std::int64_t layer, std::int64_t group,
                                          std::int64_t control) {
    // With no model, or no control at that address, this returns false before anything is built or
    // sent.
    const VNLModelData* model = modelData();
    const VNLControl* target =
        model ? model->controlForKeyset(keyset, layer, group, control) : nullptr;
    if (!target) {
        return false;
    }
    plist::Dict dict = controlPath(keyset, layer, group, control);
    std::uint32_t code = 0;
    // A property the control lacks gives false and sends nothing.
    if (!propertyEntry(property, *target, dict, code)) {
        return false;
    }
    return sendProperties(dict, code);
}

bool VNL_PrivateMessenger::updateProperty(KeysetProperty property, std::int64_t value,
                                          std::int64_t keyset) {
    std::uint32_t code = 0;
    // Only two keyset properties have a message code; any other property ends here with false.
    switch (property) {
        case KeysetProperty::ReverseRBButtons:
            code = kReverseRBButtons;
            break;
        case KeysetProperty::AppEthernetPort:
            code = kAppEthernetPort;
            break;
        default:
            return false;
    }
    plist::Dict dict;
    // Both keyset property messages share one layout: the keyset index plus a single integer
    // value.
    put(dict, common::VNL_Key_KeysetIndex, keyset);
    put(dict, common::VNL_Key_Prop_Value, value);
    return sendProperties(dict, code);
}

bool VNL_PrivateMessenger::updateDisplayAction(const VNLAction* action, std::int64_t keyset,
                                               std::int64_t layer, std::int64_t group,
                                               std::int64_t display) {
    plist::Dict dict = controlPath(keyset, layer, group, display);
    // Mirrors the control action case: a null action becomes an archived null display action.
    put(dict, VNL_Key_ActionObject,
        action ? archiveOf(*action) : archiveOf(VNLNULLDisplayAction()));
    return sendProperties(dict, kInsertDisplayAction);
}

// Add and update share this layout and differ only in the code; the keyset writes its whole
// dictionary next to the index.
bool VNL_PrivateMessenger::sendKeysetMessage(std::uint32_t code, std::int64_t index,
                                             const VNLKeyset& keyset) {
    plist::Dict dict;
    put(dict, common::VNL_Key_KeysetIndex, index);
    keyset.writeTo(dict);
    return sendProperties(dict, code);
}

bool VNL_PrivateMessenger::sendAddKeysetMessage(std::int64_t index, const VNLKeyset& keyset) {
    return sendKeysetMessage(kAddKeyset, index, keyset);
}

bool VNL_PrivateMessenger::sendUpdateKeysetMessage(std::int64_t index, const VNLKeyset& keyset) {
    return sendKeysetMessage(kUpdateKeyset, index, keyset);
}

bool VNL_PrivateMessenger::sendDeleteKeysetMessage(std::int64_t index) {
    plist::Dict dict;
    put(dict, common::VNL_Key_KeysetIndex, index);
    // A delete carries only the index.
    return sendProperties(dict, kDeleteKeyset);
}

bool VNL_PrivateMessenger::sendResetSocketMessage(std::string_view address, std::uint32_t port) {
    common::SResetSocketSpec record(address, port);
    return sendMessageWithId(kResetSocket, record.Serialize());
}

bool VNL_PrivateMessenger::sendOwnerKeysetChange(bool hasOwner, std::string_view bundleID,
                                                 std::uint32_t signature) {
    plist::Dict dict;
    // Without an owner only this flag is sent; the bundle ID and signature are left out.
    put(dict, common::VNL_Key_HasOwnerKeyset, std::int64_t{hasOwner ? 1 : 0});
    if (hasOwner) {
        // An empty bundle ID is left out instead of being sent as an empty string.
        if (!bundleID.empty()) {
            put(dict, common::VNL_Key_OwnerKeysetBundleID, bundleID);
        }
        // The signature 0 travels as "????": a zero byte has no place in the text.
        put(dict, common::VNL_Key_OwnerKeysetSignature, plist::fourCCToString(signature));
    }
    return sendProperties(dict, kOwnerKeyset);
}

bool VNL_PrivateMessenger::hasReplySize(std::uint32_t code, const ports::Bytes& reply) {
    // A code with no table entry is treated like a wrong size: it is logged through the
    // rate-limited reply log and refused.
    const common::MessageInfo* info = common::FindMessage(code, common::Program::Application);
    if (info && reply.size() == info->replySize) {
        return true;
    }
    logDropped(code, "a reply of the wrong size", reply.size(), wrongReplyLog_);
    return false;
}

bool VNL_PrivateMessenger::requestKeyset(std::uint32_t& keyset, std::uint32_t& layer,
                                         std::uint32_t& group, std::uint32_t& control) {
    ports::Bytes reply;
    // A failed or late request and a reply of the wrong size both return false, and the four
    // outputs keep whatever the caller had in them.
    if (!sendRequestWithId(kRequestCurrentControl, reply) ||
        !hasReplySize(kRequestCurrentControl, reply)) {
        return false;
    }
    common::SCurrentControlInfoSpec record;
    record.Deserialize(reply);
    keyset = record.keyset;
    layer = record.layer;
    group = record.group;
    control = record.control;
    return true;
}

bool VNL_PrivateMessenger::requestConnectStatus(bool& connected) {
    // Set first so that any failure reports not connected as well as returning false.
    connected = false;
    ports::Bytes reply;
    if (!sendRequestWithId(kConnectStatusRequest, reply) ||
        !hasReplySize(kConnectStatusRequest, reply)) {
        return false;
    }
    common::SOneIntSpec flag;
    flag.Deserialize(reply);
    // Any non-zero value counts as connected.
    connected = flag.value != 0;
    return true;
}

void VNL_PrivateMessenger::MessageCallbackForPort(std::uint32_t code,
                                                  std::span<const std::uint8_t> data) {
    // Handled codes return even when the size check fails, so a connect-state or current-control
    // message of the wrong size never reaches the base handler.
    if (code == kConnectState) {
        if (hasExpectedSize(code, data)) {
            common::SOneIntSpec flag;
            flag.Deserialize(data);
            delegate().handleConnectionStateChange(flag.value != 0);
        }
        return;
    }
    if (code == kCurrentControl) {
        if (hasExpectedSize(code, data)) {
            common::SCurrentControlInfoSpec record;
            record.Deserialize(data);
            delegate().handleCurrentControlInfoForKeyset(record.keyset, record.layer, record.group,
                                                         record.control);
        }
        return;
    }
    // Every other code, including 'VCtl', goes to the base handler.
    VNL_CarbonCocoaMessenger::MessageCallbackForPort(code, data);
}

}  // namespace vnl::app
