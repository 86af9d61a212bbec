/*
 * Forwards a control's value to the host application as MIDI: either the message the control
 * itself sent, or a stored message whose placeholder bytes take the value. Each outgoing buffer
 * starts with one flag byte ahead of the MIDI bytes. The I/O processor and the driver constants
 * are reached through the owning control's context on each call, so an action without an owner or
 * context sends nothing.
 */
#include "VNL_MIDI_Drivers/actions/VNL_DriverMIDIAction.h"

#include "VNLCommon/VNL_Driver_Constants.h"
#include "VNLCommon/VNL_KeyStrings.h"
#include "VNL_MIDI_Drivers/core/DriverContext.h"
#include "VNL_MIDI_Drivers/core/VNL_IOProcessor.h"
#include "VNL_MIDI_Drivers/core/VNL_MIDIMessage.h"
#include "VNL_MIDI_Drivers/model/VNL_DriverControl.h"
#include "platform/log/Log.h"
#include "platform/plist/Value.h"

namespace {

// Keeps a value inside the 7-bit range of a MIDI data byte.
constexpr std::uint8_t kDataMask = 0x7F;
constexpr unsigned kStatusShift = 4;

}  // namespace

VNL_DriverMIDIAction::VNL_DriverMIDIAction(const vnl::plist::Dict& dictionary,
                                           VNL_DriverControl* owningControl)
    : VNL_DriverAction(dictionary, owningControl),
      mode_(dictionary.int32(vnl::common::VNL_Key_MIDIMode).value_or(0)),
      custom_(ReadStoredMessage(dictionary, vnl::common::VNL_Key_MIDIMessage)) {}

VNL_DriverMIDIAction::StoredMessage VNL_DriverMIDIAction::ReadStoredMessage(
    const vnl::plist::Dict& dictionary, std::string_view key) {
    StoredMessage stored;
    const vnl::plist::Data* data = dictionary.data(key);
    if (!data) {
        return stored;
    }
    // Rejecting longer data keeps every stored length within the buffers that Execute sizes from
    // kCustomMessageSize.
    if (data->bytes.size() > kCustomMessageSize) {
        vnl::log::error(
            "VNL_DriverMIDIAction: refused a stored MIDI message of %zu bytes (at "
            "most %zu)",
            data->bytes.size(), kCustomMessageSize);
        return stored;
    }
    std::copy(data->bytes.begin(), data->bytes.end(), stored.bytes.begin());
    stored.length = static_cast<std::uint32_t>(data->bytes.size());
    return stored;
}

// The application receives exactly what the control sent (native), or the
// stored message with the value filled in (custom).
void VNL_DriverMIDIAction::Execute(std::uint32_t axis, std::int32_t value,
                                   VNL_MIDIMessage* message) {
    VNL_IOProcessor* processor = IOProcessor();
    // length goes in as the buffer's capacity and comes back as the size to forward; a zero length
    // sends nothing.
    if (processor && mode_ == kNativeMode && message) {
        std::uint8_t flagged[kFlaggedSize];
        std::uint32_t length = sizeof flagged;
        message->GetMessageWithFlag(flagged, length);
        if (length > 0) {
            processor->MIDIToHost(flagged, length);
        }
    } else if (processor && mode_ == kCustomMode) {
        std::uint8_t flagged[kCustomMessageSize + 1];
        if (const std::uint32_t length = GetCustomMessageWithFlag(axis, value, flagged)) {
            processor->MIDIToHost(flagged, length + 1);
        }
    }
    // Recorded in every mode, even when nothing was sent.
    lastValue_ = value;
}

std::uint32_t VNL_DriverMIDIAction::GetCustomMessage(std::uint32_t, std::int32_t value,
                                                     std::uint8_t* buffer) {
    return mode_ == kCustomMode ? FillPlaceholders(custom_, value, buffer) : 0;
}

std::uint32_t VNL_DriverMIDIAction::GetCustomMessageWithFlag(std::uint32_t axis, std::int32_t value,
                                                             std::uint8_t* buffer) {
    const std::uint32_t length = GetCustomMessage(axis, value, buffer + 1);
    if (length > 0) {
        // The flag is the first MIDI byte's high nibble: a message starting with 0xB0 gets flag
        // 0x0B.
        buffer[0] = static_cast<std::uint8_t>(buffer[1] >> kStatusShift);
    }
    return length;
}

// 200 becomes 72, and -1 becomes 127.
std::uint8_t VNL_DriverMIDIAction::ValueToCustomValue(std::int32_t value) {
    return static_cast<std::uint8_t>(value & kDataMask);
}

// buffer must hold message.length bytes; every byte equal to kValuePlaceholder is replaced, and
// the others are copied.
std::uint32_t VNL_DriverMIDIAction::FillPlaceholders(const StoredMessage& message,
                                                     std::int32_t value, std::uint8_t* buffer) {
    for (std::uint32_t i = 0; i < message.length; ++i) {
        buffer[i] =
            message.bytes[i] == kValuePlaceholder ? ValueToCustomValue(value) : message.bytes[i];
    }
    return message.length;
}

VNL_IOProcessor* VNL_DriverMIDIAction::IOProcessor() const {
    const DriverContext* context = owningControl_ ? owningControl_->Context() : nullptr;
    return context ? context->IOProcessor() : nullptr;
}

// Translates the group index, control index and value into the message the hardware would send for
// this control. Returns false when the processor or constants are missing, when the translation
// fails, or when it yields no bytes.
bool VNL_DriverMIDIAction::SendHardwareMessageFor(std::int32_t value) {
    VNL_IOProcessor* processor = IOProcessor();
    const DriverContext* context = owningControl_ ? owningControl_->Context() : nullptr;
    VNL_Driver_Constants* constants = context ? context->DriverConstants() : nullptr;
    if (!processor || !constants) {
        return false;
    }
    std::uint8_t flagged[kFlaggedSize];
    std::uint32_t length = sizeof flagged;
    if (!constants->ControlAndGroupToIncomingMIDIMessage(
            owningControl_->GroupIndex(), owningControl_->ControlIndex(), value, flagged, length) ||
        length == 0) {
        return false;
    }
    processor->MIDIToHost(flagged, length);
    return true;
}
