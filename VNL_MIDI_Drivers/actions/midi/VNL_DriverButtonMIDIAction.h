#pragma once
// A button's MIDI action. In native mode the application receives the message
// the unit sends for the button in its new state; in custom mode a pressed
// button puts 7F in place of the placeholder and a released one 00.

#include "VNL_MIDI_Drivers/actions/midi/VNL_DriverMIDIAction.h"

class VNL_DriverButtonMIDIAction final : public VNL_DriverMIDIAction {
  public:
    static constexpr std::uint8_t kPressed = 0x7F;
    static constexpr std::uint8_t kReleased = 0x00;

    using VNL_DriverMIDIAction::VNL_DriverMIDIAction;

    std::uint32_t ActionType() const override { return 0x104; }
    // The native message is not kept as the last value.
    void Execute(ControlAxis axis, std::int32_t value, VNL_MIDIMessage* message) override;
    std::uint8_t ValueToCustomValue(std::int32_t value) override;
};
