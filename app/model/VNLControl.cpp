/*
 * Implements the base control: reading and writing its name, user name, type and action, attaching
 * actions to their owner, copying between controls, and turning a "Set All Controls" mode into a
 * fresh default action. The reading constructor and writeTo use the same keys, and the kind
 * subclasses then add their own. Every action set in this file goes through setAction, so it
 * records its owning control.
 */
#include "app/model/VNLControl.h"

#include "app/model/VNLActionTypes.h"
#include "app/model/VNLArchiveKeys.h"
#include "app/model/VNLArchiveReader.h"
#include "app/model/VNLArchiveValues.h"
#include "app/model/VNLStandardActionTypes.h"
#include "platform/log/Log.h"

namespace vnl::app {

using Need = VNLArchiveReader::Need;

VNLControl::VNLControl(std::int64_t type, std::string name, const VNLControlPlace& place)
    : name_(std::move(name)), userName_(std::string()), type_(type), place_(place) {}

// Name and type fall back to empty and 0 when absent; an absent user name stays unset here but
// writeTo writes it as empty.
VNLControl::VNLControl(const VNLArchiveReader& archive, const VNLControlPlace& place)
    : name_(archive.string(VNL_Key_Name, Need::Required).value_or("")),
      userName_(archive.string(VNL_Key_UserName)),
      type_(archive.int64(VNL_Key_Type, Need::Required).value_or(0)),
      place_(place) {
    if (const plist::Dict* stored = archive.dict(VNL_Key_Action)) {
        const VNLArchiveReader reader(*stored, "action");
        setAction(VNLStandardActionTypes::createActionFromArchive(reader, this));
        // When the factory makes no action from the stored dict, the reader is dismissed and the
        // control stays without an action.
        if (!action_)
            reader.dismiss();
    }
}

VNLControl::~VNLControl() = default;

void VNLControl::setAction(const VNLAction* action) {
    // Clones, so the caller keeps its own action; null clears the control's action.
    setAction(action ? action->clone() : nullptr);
}

void VNLControl::setAction(std::unique_ptr<VNLAction> action) {
    action_ = std::move(action);
    // The owner is recorded after the move, so the action points at the control that now holds it.
    if (action_)
        action_->recordOwningControl(this);
}

bool VNLControl::copiesAction(const VNLAction& action) const {
    return action.actionKind() != ActionKind::Emulation;
}

bool VNLControl::copyFromWithoutEmulation(const VNLControl& other) {
    // Differing type codes copy nothing, not even the user name.
    if (other.type_ != type_)
        return false;
    userName_ = other.userName_;
    const VNLAction* theirs = other.action();
    // No action or a copyable one is cloned over; an uncopyable one keeps this control's action
    // where the kind allows it, otherwise clears it. Example: a button copying a control emulation
    // ends with no action.
    if (!theirs || copiesAction(*theirs)) {
        setAction(theirs);
    } else if (!keepsOwnActionInPlaceOf(*theirs)) {
        setAction(nullptr);
    }
    return true;
}

std::string VNLControl::displayableName() const {
    return userName_.value_or("");
}

std::int64_t VNLControl::actionModeToActionType(std::int64_t) const {
    log::info("VNLControl subclasses must override actionModeToActionType");
    return 0;
}

std::int64_t VNLControl::actionModeToActionSubType(std::int64_t mode) const {
    // Developer mode and raw Ethernet are special modes 1 and 8; native MIDI is
    // MIDI mode 1; emulation takes its action from the layer's table.
    switch (mode) {
        case ActionMode::Developer:
            return 1;
        case ActionMode::NativeMIDI:
            return 1;
        case ActionMode::Emulation:
            return 0;
        case ActionMode::RawEthernet:
            return 8;
        default:
            return 0;
    }
}

std::int64_t VNLControl::actionTypeFromTable(std::int64_t mode, std::int64_t developer,
                                             std::int64_t nativeMIDI,
                                             std::int64_t emulation) const {
    switch (mode) {
        case ActionMode::Developer:
            return developer;
        case ActionMode::NativeMIDI:
            return nativeMIDI;
        case ActionMode::Emulation:
            return emulation;
        case ActionMode::RawEthernet:
            // Raw Ethernet shares the developer type; the subtype 8 from actionModeToActionSubType
            // tells them apart.
            return developer;
        default:
            return 0;
    }
}

void VNLControl::setActionMode(std::int64_t mode) {
    const std::int64_t type = actionModeToActionType(mode);
    const std::int64_t subType = actionModeToActionSubType(mode);
    // The old action is released before the factory builds the new one.
    setAction(nullptr);
    setAction(VNLStandardActionTypes::createActionWithType(type, subType, this));
}

void VNLControl::writeTo(plist::Dict& dict) const {
    put(dict, VNL_Key_Name, name_);
    // Always written, empty when there is none: the driver reads a control's
    // action only after its user name.
    put(dict, VNL_Key_UserName, userName_.value_or(std::string()));
    put(dict, VNL_Key_Type, plist::Value(type_));
    if (action_) {
        plist::Dict actionDict;
        action_->writeTo(actionDict);
        // The action is nested as its own dict; a control without an action writes no action key,
        // which the reading constructor accepts.
        put(dict, VNL_Key_Action, std::move(actionDict));
    }
}

}  // namespace vnl::app
