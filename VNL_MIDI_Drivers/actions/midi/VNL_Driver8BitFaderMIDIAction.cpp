/*
 * Rescales an eight-bit fader's value for custom messages before the encoder action handles it.
 */
#include "VNL_MIDI_Drivers/actions/midi/VNL_Driver8BitFaderMIDIAction.h"

#include <algorithm>

void VNL_Driver8BitFaderMIDIAction::Execute(ControlAxis axis, std::int32_t value,
                                            VNL_MIDIMessage* message) {
    if (Mode() == kCustomMode) {
        // Example: 255 gives 127 + 1 = 128, which is cut to 127; 3 gives 2; 0 stays 0.
        value = std::min((value >> 1) + (value & 1), kLargestCustomValue);
    }
    VNL_DriverEncoderMIDIAction::Execute(axis, value, message);
}
