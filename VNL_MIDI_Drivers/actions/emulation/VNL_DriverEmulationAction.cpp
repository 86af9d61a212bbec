/*
 * Base of the emulation actions. The constructor reads the emulated group and index, logs a
 * refusal when either is missing or negative, and reads the keyset's mode. Execute asks the
 * subclass's GetInputMessage for a flagged message, hands it to the host MIDI output, then runs
 * the plain action. Feedback for host answers comes from UnmappedMessage, built by the driver
 * constants, but only while the action responds to MIDI. SetOwningControl makes responding follow
 * the control's, and only when an emulated control is named.
 */
#include "VNL_MIDI_Drivers/actions/emulation/VNL_DriverEmulationAction.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "VNLCommon/VNL_Driver_Constants.h"
#include "VNLCommon/VNL_KeyStrings.h"
#include "VNL_MIDI_Drivers/core/base/context/DriverContext.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverControl.h"
#include "VNL_MIDI_Drivers/model/keysets/VNL_DriverKeyset.h"
#include "VNL_MIDI_Drivers/services/HostMIDIOutput.h"
#include "platform/log/Log.h"
#include "platform/plist/Value.h"

namespace {

// The largest magnitude the six low bits can carry.
constexpr std::int32_t kMagnitudeLimit = 0x3F;
constexpr std::uint8_t kNegative = 0x40;

}  // namespace

std::uint8_t VNL_DriverEmulationAction::RelativeByte(std::int32_t value) {
    // llabs is taken on a 64-bit copy, so INT32_MIN does not overflow. For example, -5 gives 0x45,
    // 200 gives 0x3F and -200 gives 0x7F.
    const auto magnitude = static_cast<std::uint8_t>(
        std::min<std::int64_t>(std::llabs(std::int64_t{value}), kMagnitudeLimit));
    return value < 0 ? static_cast<std::uint8_t>(magnitude | kNegative) : magnitude;
}

VNL_DriverEmulationAction::VNL_DriverEmulationAction(const vnl::plist::Dict& dictionary,
                                                     VNL_DriverControl* owningControl)
    : VNL_DriverAction(dictionary, owningControl), VNL_Driver_MIDIResponder(owningControl) {
    namespace keys = vnl::common;
    // Without the group key neither value is read and both stay kNoEmulatedControl. A group
    // without an index leaves the index at kNoEmulatedControl, so the action is refused either
    // way.
    if (const auto group = dictionary.int32(keys::VNL_Key_EmulatedGroupIndex)) {
        emulatedGroup_ = *group;
        emulatedIndex_ =
            dictionary.int32(keys::VNL_Key_EmulatedControlIndex).value_or(kNoEmulatedControl);
    }
    if (!NamesEmulatedControl()) {
        VNL_LOG_LIMITED(LOG_INFO,
                        "emulation action: refused emulated group %d, control %d (none or "
                        "negative): the control sends nothing to the host",
                        emulatedGroup_, emulatedIndex_);
    }
    // This is 0 when no keyset is reachable yet; EmulationModeChanged reads it again.
    emulationMode_ = KeysetEmulationMode();
}

std::int32_t VNL_DriverEmulationAction::KeysetEmulationMode() const {
    const VNL_DriverKeyset* keyset = OwningKeyset();
    return keyset ? static_cast<std::int32_t>(keyset->EmulationMode()) : 0;
}

HostMIDIOutput* VNL_DriverEmulationAction::HostMIDI() const {
    const DriverContext* context = owningControl_ ? owningControl_->Context() : nullptr;
    return context ? context->HostMIDI() : nullptr;
}

const ConnectedUnit* VNL_DriverEmulationAction::Unit() const {
    const DriverContext* context = owningControl_ ? owningControl_->Context() : nullptr;
    return context ? &context->Unit() : nullptr;
}

void VNL_DriverEmulationAction::Execute(ControlAxis axis, std::int32_t value,
                                        VNL_MIDIMessage* message) {
    std::array<std::uint8_t, kMessageRoom> buffer{};
    // A refused action never calls the subclass. A zero length or a missing host output sends
    // nothing, but the plain action below still runs.
    const std::uint32_t length = NamesEmulatedControl() ? GetInputMessage(axis, value, buffer) : 0;
    HostMIDIOutput* host = HostMIDI();
    if (length != 0 && host) {
        host->MIDIToHost(buffer.data(), length);
    }
    VNL_DriverAction::Execute(axis, value, message);
}

void VNL_DriverEmulationAction::SetOwningControl(VNL_DriverControl* control) {
    VNL_DriverAction::SetOwningControl(control);
    SetControl(control);
    // A refused action never responds, whatever the control does; without a control it does not
    // respond either.
    SetRespondsToMIDI(control && NamesEmulatedControl() ? control->RespondsToMIDI() : false);
}

void VNL_DriverEmulationAction::EmulationModeChanged() {
    emulationMode_ = KeysetEmulationMode();
    // The off-and-on cycle is done only when the action already responds, so an action that was
    // off stays off.
    if (RespondsToMIDI()) {
        SetRespondsToMIDI(false);
        SetRespondsToMIDI(true);
    }
}

std::uint32_t VNL_DriverEmulationAction::UnmappedMessageLength() {
    // The feedback length at value 0; it is 0 when the action is not responding or no message can
    // be made.
    std::array<std::uint8_t, kFeedbackRoom> buffer{};
    return UnmappedMessage(0, buffer);
}

std::uint32_t VNL_DriverEmulationAction::UnmappedMessage(std::int32_t value,
                                                         std::span<std::uint8_t> buffer) {
    const DriverContext* context = owningControl_ ? owningControl_->Context() : nullptr;
    VNL_Driver_Constants* constants = context ? context->DriverConstants() : nullptr;
    if (!RespondsToMIDI() || !constants) {
        return 0;
    }
    // length enters as the room in buffer; after a successful call it is returned as the byte
    // count.
    auto length = static_cast<std::uint32_t>(buffer.size());
    if (!constants->ControlAndGroupToOutgoingMIDIMessage(owningControl_->GroupIndex(),
                                                         owningControl_->ControlIndex(), value,
                                                         buffer.data(), length, true)) {
        return 0;
    }
    return length;
}
