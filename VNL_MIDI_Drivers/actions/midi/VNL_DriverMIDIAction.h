#pragma once
// A control that sends MIDI to the applications listening to the driver's
// public source. In native mode the message is the one the control itself
// sends; in custom mode it is a message of up to four bytes the user stored,
// in which every placeholder byte F1 takes the event's value. Any other mode
// sends nothing.
//
// Archive keys: "VNLMMode" (1 native, 2 custom) and "VNLMMsg" (the custom
// message's bytes). A stored message longer than four bytes is refused
// (logged) and an empty one is none: custom mode then sends nothing.
//
// The action also answers host MIDI while its control gives feedback: it
// listens for the custom message (an F1 in it captures the host's value), or
// in native mode for the control's own feedback message, and answers with the
// control's feedback for the captured value, so that a host echoing a
// button's note lights that button.

#include <array>
#include <cstdint>
#include <string_view>

#include "VNL_MIDI_Drivers/actions/VNL_DriverAction.h"
#include "VNL_MIDI_Drivers/model/responders/VNL_Driver_MIDIResponder.h"

class ConnectedUnit;
class HostMIDIOutput;

class VNL_DriverMIDIAction : public VNL_DriverAction, public VNL_Driver_MIDIResponder {
  public:
    enum MIDIMode : std::int32_t { kNativeMode = 1, kCustomMode = 2 };
    static constexpr std::size_t kCustomMessageSize = 4;
    static constexpr std::uint8_t kValuePlaceholder = 0xF1;
    // Room for any flagged message an action sends.
    static constexpr std::uint32_t kFlaggedSize = 64;

    VNL_DriverMIDIAction(const vnl::plist::Dict& dictionary, VNL_DriverControl* owningControl);

    void Execute(ControlAxis axis, std::int32_t value, VNL_MIDIMessage* message) override;
    // The responder follows the control to its keyset.
    void SetOwningControl(VNL_DriverControl* control) override;

    // The responder's side; each gives nothing while the action does not respond.
    std::uint32_t StatusBytes(std::span<std::uint8_t> buffer) override;
    std::uint32_t MappedMessage(std::span<std::uint8_t> buffer) override;
    std::uint32_t UnmappedMessageLength() override;
    std::uint32_t UnmappedMessage(std::int32_t value, std::span<std::uint8_t> buffer) override;

    std::int32_t Mode() const { return mode_; }
    // The custom message for an event (kCustomMessageSize bytes of room); its
    // length, 0 outside custom mode.
    virtual std::uint32_t GetCustomMessage(ControlAxis axis, std::int32_t value,
                                           std::uint8_t* buffer);
    // The same after a flag byte (the status's code index); the message's
    // length without the flag.
    std::uint32_t GetCustomMessageWithFlag(ControlAxis axis, std::int32_t value,
                                           std::uint8_t* buffer);
    // The byte a placeholder takes: the value's low seven bits, so a negative
    // delta reads as two's complement.
    virtual std::uint8_t ValueToCustomValue(std::int32_t value);

  protected:
    struct StoredMessage {
        std::array<std::uint8_t, kCustomMessageSize> bytes{};
        std::uint32_t length = 0;
    };

    static StoredMessage ReadStoredMessage(const vnl::plist::Dict& dictionary,
                                           std::string_view key);
    // A stored message with each placeholder replaced; its length.
    std::uint32_t FillPlaceholders(const StoredMessage& message, std::int32_t value,
                                   std::uint8_t* buffer);
    const StoredMessage& CustomMessage() const { return custom_; }
    // The owning control's services; none without a context.
    HostMIDIOutput* HostMIDI() const;
    const ConnectedUnit* Unit() const;
    // The control's feedback message for a value, into buffer; its length,
    // 0 when the tables have none.
    std::uint32_t FeedbackMessage(std::int32_t value, std::span<std::uint8_t> buffer) const;
    // Whether the owning control gives feedback for host MIDI.
    bool ControlResponds() const;
    // The message the unit sends for this control and value, as the control's
    // own native message; false when the tables have none.
    bool SendHardwareMessageFor(std::int32_t value);

  private:
    std::int32_t mode_;
    StoredMessage custom_;
};
