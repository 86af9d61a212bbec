/*
 * Base of the controls' MIDI actions: it reads the mode and the stored custom message, and sends
 * each event to the host through HostMIDIOutput. Native mode passes the unit's message on; custom
 * mode fills in the stored template. It also answers the responder's questions about status bytes
 * and mapped and unmapped messages. Native-mode data comes from the driver constants, by the
 * control's group and index; custom data comes from custom_. Subclasses change the value mapping
 * through ValueToCustomValue and the template through GetCustomMessage, and RespondsToMIDI follows
 * the owning control and is refreshed whenever that control changes.
 */
#include "VNL_MIDI_Drivers/actions/midi/VNL_DriverMIDIAction.h"

#include <algorithm>
#include <array>

#include "VNLCommon/VNL_Driver_Constants.h"
#include "VNLCommon/VNL_KeyStrings.h"
#include "VNL_MIDI_Drivers/core/base/context/DriverContext.h"
#include "VNL_MIDI_Drivers/core/base/messages/VNL_MIDIMessage.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverControl.h"
#include "VNL_MIDI_Drivers/services/HostMIDIOutput.h"
#include "platform/log/Log.h"
#include "platform/plist/Value.h"

namespace {

// Data bytes carry seven bits; the status shift keeps a status byte's high nibble.
constexpr std::uint8_t kDataMask = 0x7F;
constexpr unsigned kStatusShift = 4;
// Room for a control's feedback message and for its template.
constexpr std::uint32_t kFeedbackSize = 128;
constexpr std::uint32_t kTemplateSize = 64;
// The state whose feedback message names the status byte to listen to.
constexpr std::int32_t kFeedbackOn = 1;

}  // namespace

VNL_DriverMIDIAction::VNL_DriverMIDIAction(const vnl::plist::Dict& dictionary,
                                           VNL_DriverControl* owningControl)
    : VNL_DriverAction(dictionary, owningControl),
      VNL_Driver_MIDIResponder(owningControl),
      mode_(dictionary.int32(vnl::common::VNL_Key_MIDIMode).value_or(0)),
      custom_(ReadStoredMessage(dictionary, vnl::common::VNL_Key_MIDIMessage)) {
    // Responding follows the owning control; a null control means no response.
    SetRespondsToMIDI(ControlResponds());
}

void VNL_DriverMIDIAction::SetOwningControl(VNL_DriverControl* control) {
    VNL_DriverAction::SetOwningControl(control);
    // Both bases learn the new control before responding is read from it again.
    SetControl(control);
    SetRespondsToMIDI(ControlResponds());
}

bool VNL_DriverMIDIAction::ControlResponds() const {
    return owningControl_ != nullptr && owningControl_->RespondsToMIDI();
}

VNL_DriverMIDIAction::StoredMessage VNL_DriverMIDIAction::ReadStoredMessage(
    const vnl::plist::Dict& dictionary, std::string_view key) {
    StoredMessage stored;
    // No stored data leaves an empty message, which GetCustomMessage turns into nothing sent.
    const vnl::plist::Data* data = dictionary.data(key);
    if (!data) {
        return stored;
    }
    // An oversized message is refused whole rather than cut, so its length stays 0.
    if (data->bytes.size() > kCustomMessageSize) {
        VNL_LOG_LIMITED(LOG_ERR,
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
void VNL_DriverMIDIAction::Execute(ControlAxis axis, std::int32_t value, VNL_MIDIMessage* message) {
    HostMIDIOutput* host = HostMIDI();
    if (host && mode_ == kNativeMode && message) {
        std::uint8_t flagged[kFlaggedSize];
        std::uint32_t length = sizeof flagged;
        // length goes in as the buffer size and comes back as the message size; 0 means nothing is
        // sent.
        message->GetMessageWithFlag(flagged, length);
        if (length > 0) {
            host->MIDIToHost(flagged, length);
        }
    } else if (host && mode_ == kCustomMode) {
        std::uint8_t flagged[kCustomMessageSize + 1];
        // The flagged buffer holds one flag byte before up to kCustomMessageSize message bytes, so
        // length + 1 bytes go to the host.
        if (const std::uint32_t length = GetCustomMessageWithFlag(axis, value, flagged)) {
            host->MIDIToHost(flagged, length + 1);
        }
    }
    // The value is stored even when no host or no message was available.
    lastValue_ = value;
}

std::uint32_t VNL_DriverMIDIAction::GetCustomMessage(ControlAxis, std::int32_t value,
                                                     std::uint8_t* buffer) {
    return mode_ == kCustomMode ? FillPlaceholders(custom_, value, buffer) : 0;
}

std::uint32_t VNL_DriverMIDIAction::GetCustomMessageWithFlag(ControlAxis axis, std::int32_t value,
                                                             std::uint8_t* buffer) {
    const std::uint32_t length = GetCustomMessage(axis, value, buffer + 1);
    if (length > 0) {
        // The flag is the status byte's high nibble: status 0xB3 gives flag 0x0B.
        buffer[0] = static_cast<std::uint8_t>(buffer[1] >> kStatusShift);
    }
    return length;
}

std::uint8_t VNL_DriverMIDIAction::ValueToCustomValue(std::int32_t value) {
    // Example: 200 gives 200 & 0x7F = 72, and -1 gives 0x7F.
    return static_cast<std::uint8_t>(value & kDataMask);
}

std::uint32_t VNL_DriverMIDIAction::FillPlaceholders(const StoredMessage& message,
                                                     std::int32_t value, std::uint8_t* buffer) {
    for (std::uint32_t i = 0; i < message.length; ++i) {
        // Every byte equal to kValuePlaceholder takes the value, so a template can carry it more
        // than once; the buffer must hold message.length bytes.
        buffer[i] =
            message.bytes[i] == kValuePlaceholder ? ValueToCustomValue(value) : message.bytes[i];
    }
    return message.length;
}

HostMIDIOutput* VNL_DriverMIDIAction::HostMIDI() const {
    const DriverContext* context = owningControl_ ? owningControl_->Context() : nullptr;
    return context ? context->HostMIDI() : nullptr;
}

const ConnectedUnit* VNL_DriverMIDIAction::Unit() const {
    const DriverContext* context = owningControl_ ? owningControl_->Context() : nullptr;
    // The unit comes from the context by reference, so it is present whenever a context is.
    return context ? &context->Unit() : nullptr;
}

bool VNL_DriverMIDIAction::SendHardwareMessageFor(std::int32_t value) {
    HostMIDIOutput* host = HostMIDI();
    const DriverContext* context = owningControl_ ? owningControl_->Context() : nullptr;
    VNL_Driver_Constants* constants = context ? context->DriverConstants() : nullptr;
    if (!host || !constants) {
        return false;
    }
    std::uint8_t flagged[kFlaggedSize];
    std::uint32_t length = sizeof flagged;
    // The constants write into flagged and shrink length; a refusal or an empty result sends
    // nothing and returns false.
    if (!constants->ControlAndGroupToIncomingMIDIMessage(
            owningControl_->GroupIndex(), owningControl_->ControlIndex(), value, flagged, length) ||
        length == 0) {
        return false;
    }
    host->MIDIToHost(flagged, length);
    return true;
}

std::uint32_t VNL_DriverMIDIAction::FeedbackMessage(std::int32_t value,
                                                    std::span<std::uint8_t> buffer) const {
    const DriverContext* context = owningControl_ ? owningControl_->Context() : nullptr;
    VNL_Driver_Constants* constants = context ? context->DriverConstants() : nullptr;
    std::uint32_t length = static_cast<std::uint32_t>(buffer.size());
    // owningControl_ is not null here, since a context was found through it.
    if (!constants || !constants->ControlAndGroupToOutgoingMIDIMessage(
                          owningControl_->GroupIndex(), owningControl_->ControlIndex(), value,
                          buffer.data(), length, true)) {
        return 0;
    }
    // The length the constants report is cut to the buffer, so a caller never reads past its span.
    return std::min(length, static_cast<std::uint32_t>(buffer.size()));
}

std::uint32_t VNL_DriverMIDIAction::StatusBytes(std::span<std::uint8_t> buffer) {
    if (!RespondsToMIDI() || buffer.empty()) {
        return 0;
    }
    if (mode_ == kCustomMode) {
        // In custom mode the status is the first stored byte; an empty template answers none.
        if (custom_.length == 0) {
            return 0;
        }
        buffer[0] = custom_.bytes[0];
        return 1;
    }
    std::array<std::uint8_t, kFeedbackSize> feedback{};
    // Native mode asks for the feedback of the on state and takes its first byte.
    if (FeedbackMessage(kFeedbackOn, feedback) == 0) {
        return 0;
    }
    buffer[0] = feedback[0];
    return 1;
}

std::uint32_t VNL_DriverMIDIAction::MappedMessage(std::span<std::uint8_t> buffer) {
    if (!RespondsToMIDI()) {
        return 0;
    }
    if (mode_ == kCustomMode) {
        // Custom templates are copied with their placeholders still in, cut to the buffer.
        const std::uint32_t length =
            std::min(custom_.length, static_cast<std::uint32_t>(buffer.size()));
        std::copy_n(custom_.bytes.begin(), length, buffer.begin());
        return length;
    }
    const DriverContext* context = owningControl_ ? owningControl_->Context() : nullptr;
    VNL_Driver_Constants* constants = context ? context->DriverConstants() : nullptr;
    // At most 64 bytes are offered, whatever the size of the buffer.
    std::uint32_t length = std::min(kTemplateSize, static_cast<std::uint32_t>(buffer.size()));
    if (!constants ||
        !constants->ControlAndGroupToRawMessage(
            owningControl_->GroupIndex(), owningControl_->ControlIndex(), buffer.data(), length)) {
        return 0;
    }
    return length;
}

std::uint32_t VNL_DriverMIDIAction::UnmappedMessageLength() {
    std::array<std::uint8_t, kFeedbackSize> feedback{};
    // The result is the length of the feedback for value 0; the bytes themselves are discarded.
    return RespondsToMIDI() ? FeedbackMessage(0, feedback) : 0;
}

std::uint32_t VNL_DriverMIDIAction::UnmappedMessage(std::int32_t value,
                                                    std::span<std::uint8_t> buffer) {
    // The feedback is written straight into the caller's buffer and cut to its size by
    // FeedbackMessage.
    return RespondsToMIDI() ? FeedbackMessage(value, buffer) : 0;
}
