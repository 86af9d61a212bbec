/*
 * Runs a special action according to the mode read from its archive dictionary. In developer mode
 * it reports the control's group, index, axis and value to the editor link under the keyset's
 * signature. In raw-Ethernet mode it forwards bytes to the keyset's relay target. Execute runs the
 * mode and then records the value, whether or not the mode was handled. Both paths reach the
 * editor link and the keyset through the owning control, and do nothing when either cannot be
 * found. In raw-Ethernet mode a fader sends a pair of channel-volume control changes built from
 * its value rather than its hardware message.
 */
#include "VNL_MIDI_Drivers/actions/special/VNL_DriverSpecialAction.h"

#include <array>

#include "VNLCommon/ControlGroups.h"
#include "VNLCommon/VNL_KeyStrings.h"
#include "VNL_MIDI_Drivers/core/base/context/DriverContext.h"
#include "VNL_MIDI_Drivers/core/base/messages/VNL_MIDIMessage.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverControl.h"
#include "VNL_MIDI_Drivers/model/keysets/VNL_DriverKeyset.h"
#include "VNL_MIDI_Drivers/services/EditorLink.h"
#include "platform/plist/Value.h"

namespace {

// A fader's position as channel volume, coarse and fine.
constexpr std::uint8_t kControlChange = 0xB0;
constexpr std::uint8_t kChannelMask = 0x0F;
constexpr std::uint8_t kVolumeCoarse = 0x07;
constexpr std::uint8_t kVolumeFine = 0x27;
constexpr std::uint8_t kHalfStep = 0x40;
constexpr std::uint8_t kDataMask = 0x7F;

}  // namespace

VNL_DriverSpecialAction::VNL_DriverSpecialAction(const vnl::plist::Dict& dictionary,
                                                 VNL_DriverControl* owningControl)
    : VNL_DriverAction(dictionary, owningControl),
      mode_(dictionary.int32(vnl::common::VNL_Key_SpecialMode).value_or(kUndefinedMode)) {}

void VNL_DriverSpecialAction::Execute(ControlAxis axis, std::int32_t value,
                                      VNL_MIDIMessage* message) {
    ExecuteMode(axis, value, message);
    // The value is stored only after the mode has run, so a mode method that reads lastValue_
    // still sees the previous event's value.
    lastValue_ = value;
}

bool VNL_DriverSpecialAction::ExecuteMode(ControlAxis axis, std::int32_t value,
                                          VNL_MIDIMessage* message) {
    switch (mode_) {
        case kDeveloperMode:
            ExecuteDeveloperMode(axis, value);
            return true;
        case kRawEthernetMode:
            ExecuteRawEthernetMode(axis, value, message);
            return true;
        // Every other mode lands here, including those the enum lists, such as the trackball
        // sensitivity and layer selectors. An override of this virtual can claim them before
        // falling back to this one.
        default:
            return false;
    }
}

void VNL_DriverSpecialAction::ExecuteDeveloperMode(ControlAxis axis, std::int32_t value) {
    if (owningControl_) {
        ReportControlState(owningControl_->GroupIndex(), axis, value);
    }
}

void VNL_DriverSpecialAction::ExecuteRawEthernetMode(ControlAxis, std::int32_t value,
                                                     VNL_MIDIMessage* message) {
    if (!message || !owningControl_) {
        return;
    }
    // For a fader, the value is split into 7-bit coarse volume and a half step. For example, fader
    // 3 with value 201 gives status 0xB3, coarse 201>>1 = 0x64 and fine 0x40. The control index is
    // masked to four bits, so index 17 lands on channel 1.
    if (owningControl_->GroupIndex() == vnl::common::Index(vnl::common::ControlGroup::Faders)) {
        const auto status = static_cast<std::uint8_t>(
            kControlChange | (owningControl_->ControlIndex() & kChannelMask));
        const std::array<std::uint8_t, 6> volume{
            status, kVolumeCoarse, static_cast<std::uint8_t>((value >> 1) & kDataMask),
            status, kVolumeFine,   static_cast<std::uint8_t>((value & 1) ? kHalfStep : 0)};
        // Both three-byte control changes leave in a single relay call.
        SendToRelay(volume.data(), volume.size());
        return;
    }
    RawMessage raw{};
    // The buffer starts zeroed, and a zero length from ReadRawMessage makes SendToRelay drop the
    // call.
    SendToRelay(raw.data(), ReadRawMessage(message, raw));
}

std::uint32_t VNL_DriverSpecialAction::ReadRawMessage(const VNL_MIDIMessage* message,
                                                      RawMessage& raw) {
    // The length starts at the buffer's full capacity before GetMessage is called, and whatever
    // value GetMessage leaves in it is returned.
    std::uint32_t length = raw.size();
    if (!message) {
        return 0;
    }
    message->GetMessage(raw.data(), length);
    return length;
}

EditorLink* VNL_DriverSpecialAction::Editor() const {
    // Editor yields null when there is no owning control or the control has no context.
    const DriverContext* context = owningControl_ ? owningControl_->Context() : nullptr;
    return context ? &context->Editor() : nullptr;
}

VNL_DriverKeyset* VNL_DriverSpecialAction::Keyset() const {
    return owningControl_ ? owningControl_->Keyset() : nullptr;
}

void VNL_DriverSpecialAction::ReportControlState(std::uint32_t group, ControlAxis axis,
                                                 std::int32_t value) {
    EditorLink* editor = Editor();
    VNL_DriverKeyset* keyset = Keyset();
    if (editor && keyset) {
        // Dereferencing owningControl_ here is covered by the editor check: Editor returns null
        // whenever owningControl_ is null.
        editor->ReportControl(EditorLink::kControlStateMessage, keyset->Signature(), group,
                              owningControl_->ControlIndex(), AxisNumber(axis), value);
    }
}

void VNL_DriverSpecialAction::SendToRelay(const std::uint8_t* bytes, std::uint32_t length) {
    EditorLink* editor = Editor();
    VNL_DriverKeyset* keyset = Keyset();
    // Zero-length payloads are never passed to the editor.
    if (editor && keyset && length > 0) {
        editor->SendToRelay(keyset->TargetID(), bytes, length);
    }
}
