/*
 * Sends a button's MIDI to the host, as the unit's own message in native mode or as the stored
 * message otherwise.
 */
#include "VNL_MIDI_Drivers/actions/midi/VNL_DriverButtonMIDIAction.h"

void VNL_DriverButtonMIDIAction::Execute(ControlAxis axis, std::int32_t value,
                                         VNL_MIDIMessage* message) {
    if (Mode() == kNativeMode) {
        // The base Execute and its sending are skipped entirely in native mode.
        SendHardwareMessageFor(value);
        return;
    }
    VNL_DriverMIDIAction::Execute(axis, value, message);
}

std::uint8_t VNL_DriverButtonMIDIAction::ValueToCustomValue(std::int32_t value) {
    return value != 0 ? kPressed : kReleased;
}
