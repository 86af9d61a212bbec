/*
 * Implements the base control: building it from a type code or a stored dictionary, owning and
 * swapping its action, and routing values to that action. Execute stores the value and message
 * before the action runs, so the action can read them back through Value and RawMessage. Display
 * turns ShownValue into an outgoing MIDI message through the driver constants and queues it on the
 * unit output. Both services are found through the owning model's context, so a control without
 * them simply sends nothing.
 */
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverControl.h"

#include <array>

#include "VNLCommon/VNL_Driver_Constants.h"
#include "VNLCommon/VNL_KeyStrings.h"
#include "VNL_MIDI_Drivers/actions/VNL_DriverAction.h"
#include "VNL_MIDI_Drivers/actions/VNL_DriverStandardActions.h"
#include "VNL_MIDI_Drivers/model/ArchiveText.h"
#include "VNL_MIDI_Drivers/model/VNL_DriverModelData.h"
#include "VNL_MIDI_Drivers/services/UnitOutput.h"
#include "platform/log/Log.h"
#include "platform/plist/Value.h"

namespace {

// The names go through a fixed buffer of this size (with the terminating zero).
constexpr std::size_t kNameBufferSize = 512;
// Capacity of the feedback buffer; it is also handed to the message builder as the starting
// length.
constexpr std::uint32_t kFeedbackBufferSize = 64;

}  // namespace

// The place's model, keyset and layer pointers are only stored, not owned.
VNL_DriverControl::VNL_DriverControl(std::uint32_t type, ControlName name,
                                     const ControlPlace& place)
    : name_(std::move(name)),
      type_(type),
      owner_(place.model),
      keyset_(place.keyset),
      layer_(place.layer),
      group_(place.group),
      index_(place.index),
      respondsToMIDI_(place.respondsToMIDI) {}

// Delegating with type 0 and an empty name means a dictionary without "VNLType" yields a type-0,
// unnamed control without user name or action. Each early return below leaves the later fields at
// those defaults.
VNL_DriverControl::VNL_DriverControl(const vnl::plist::Dict& dictionary, const ControlPlace& place)
    : VNL_DriverControl(0, ControlName(), place) {
    namespace keys = vnl::common;
    const auto type = dictionary.int32(keys::VNL_Key_Type);
    if (!type) {
        return;
    }
    type_ = static_cast<std::uint32_t>(*type);
    // The name is read with the 512-byte limit; a name that cannot be read stops here, before the
    // user name and action.
    auto name = vnl::driver::ReadArchiveText(dictionary, keys::VNL_Key_Name, kNameBufferSize);
    if (!name) {
        return;
    }
    name_ = ControlName(*name);
    auto userName = ReadUserName(dictionary);
    if (!userName) {
        return;
    }
    userName_ = std::move(*userName);
    action_ = ActionFromArchive(dictionary);
    if (action_) {
        // Links the action back to this control, as SetAction does for a replaced action.
        action_->SetOwningControl(this);
    }
}

// A user name longer than the name buffer is cut (at a character boundary)
// rather than refused: refusing it would also drop the control's action.
std::optional<std::string> VNL_DriverControl::ReadUserName(const vnl::plist::Dict& dictionary) {
    const std::string* text = dictionary.string(vnl::common::VNL_Key_UserName);
    if (!text) {
        return std::nullopt;
    }
    // Example: a 100-byte name, or one of 511 bytes, is returned whole.
    if (text->size() < kNameBufferSize) {
        return *text;
    }
    // Starts at byte 511 and steps back over UTF-8 continuation bytes (10xxxxxx). If byte 511 is a
    // continuation byte and byte 510 its lead byte, length becomes 510, so bytes 0 to 509 are kept
    // and the partial character is dropped. The result never exceeds 511 bytes.
    std::size_t length = kNameBufferSize - 1;
    while (length > 0 && (static_cast<unsigned char>((*text)[length]) & 0xC0) == 0x80) {
        --length;
    }
    VNL_LOG_LIMITED(LOG_INFO, "User name of a control cut to %zu bytes", length);
    return text->substr(0, length);
}

VNL_DriverControl::~VNL_DriverControl() {
    // The action ends through DeleteAction rather than plain unique_ptr destruction.
    VNL_DriverAction::DeleteAction(std::move(action_));
}

std::unique_ptr<VNL_DriverAction> VNL_DriverControl::ActionFromArchive(
    const vnl::plist::Dict& dictionary) {
    const vnl::plist::Dict* actionDictionary = dictionary.dict(vnl::common::VNL_Key_Action);
    const DriverContext* context = Context();
    VNL_DriverStandardActions* creator = context ? context->ActionCreator() : nullptr;
    // No action dictionary, or no context or action creator (a control built without a model),
    // gives no action.
    if (!actionDictionary || !creator) {
        return nullptr;
    }
    return creator->CreateActionFromArchive(*actionDictionary, this);
}

// Without a readable user name nothing changes, not even the action. Through the virtual
// SetUserName, subclasses see the rename.
void VNL_DriverControl::ReadFromArchive(const vnl::plist::Dict& dictionary) {
    auto userName = ReadUserName(dictionary);
    if (!userName) {
        return;
    }
    SetUserName(*userName);
    // A dictionary without an action keeps the current one.
    if (auto action = ActionFromArchive(dictionary)) {
        SetAction(std::move(action));
    }
}

void VNL_DriverControl::SetUserName(std::string_view name) {
    userName_ = name;
}

void VNL_DriverControl::SetAction(std::unique_ptr<VNL_DriverAction> action) {
    // Here both pointers hold the same object; release drops the caller's claim so the action is
    // not deleted while still held.
    if (action && action.get() == action_.get()) {
        // Handed back the action it already holds: keep the one owner.
        static_cast<void>(action.release());
        return;
    }
    // The old action always ends before the new one is stored; passing null just removes it.
    VNL_DriverAction::DeleteAction(std::move(action_));
    action_ = std::move(action);
    if (action_) {
        action_->SetOwningControl(this);
    }
}

VNL_DriverModelData* VNL_DriverControl::Owner() {
    return owner_;
}

DriverContext* VNL_DriverControl::Context() const {
    return ContextOf(owner_);
}

VNL_Driver_Constants* VNL_DriverControl::DriverConstants() const {
    const DriverContext* context = Context();
    return context ? context->DriverConstants() : nullptr;
}

UnitOutput* VNL_DriverControl::UnitOut() const {
    const DriverContext* context = Context();
    return context ? context->UnitOut() : nullptr;
}

ConnectedUnit* VNL_DriverControl::Unit() const {
    const DriverContext* context = Context();
    // Returns the address of the context's unit.
    return context ? &context->Unit() : nullptr;
}

VNL_DriverKeyset* VNL_DriverControl::Keyset() {
    return keyset_;
}

VNL_DriverLayer* VNL_DriverControl::Layer() {
    return layer_;
}

const std::string& VNL_DriverControl::DisplayableName() {
    return userName_;
}

void VNL_DriverControl::Execute(std::int32_t value, ControlAxis axis, VNL_MIDIMessage* message) {
    // Value and message are stored before the action runs.
    value_ = value;
    lastMessage_ = message;
    if (action_) {
        // Actions take the axis first, controls the value first.
        action_->Execute(axis, value, message);
    }
}

void VNL_DriverControl::SetValueAndDisplay(ControlAxis, std::int32_t value) {
    value_ = value;
    Display();
}

void VNL_DriverControl::Display() {
    if (!respondsToMIDI_) {
        return;
    }
    VNL_Driver_Constants* constants = DriverConstants();
    UnitOutput* unit = UnitOut();
    if (!constants || !unit) {
        return;
    }
    std::array<std::uint8_t, kFeedbackBufferSize> buffer{};
    // Goes in as the buffer capacity; the builder sets it to the message length, and only a true
    // result queues the message.
    std::uint32_t length = kFeedbackBufferSize;
    if (constants->ControlAndGroupToOutgoingMIDIMessage(group_, index_, ShownValue(), buffer.data(),
                                                        length, true)) {
        unit->QueueToUnit(buffer.data(), length);
    }
}

std::int32_t VNL_DriverControl::ShownValue() const {
    // A host light value, when the action gives one, overrides the stored value.
    const std::optional<std::int32_t> host = action_ ? action_->HostLightValue() : std::nullopt;
    return host.value_or(value_);
}

void VNL_DriverControl::Activate() {
    if (action_) {
        action_->Activate();
    }
    // The unit is redrawn after the action is activated; Deactivate sends nothing.
    Display();
}

void VNL_DriverControl::Deactivate() {
    if (action_) {
        action_->Deactivate();
    }
}

bool VNL_DriverControl::IsCurrentlyDisplayable() {
    return true;
}

VNL_MIDIMessage* VNL_DriverControl::RawMessage() {
    // After a 0 the last message is no longer reported.
    return value_ != 0 ? lastMessage_ : nullptr;
}

// Unlike SetValueAndDisplay, nothing is sent to the unit; the axis is ignored.
void VNL_DriverControl::SetValue(ControlAxis, std::int32_t value) {
    value_ = value;
}

std::int32_t VNL_DriverControl::Value() {
    return value_;
}
