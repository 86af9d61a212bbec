/*
 * Maps shuttle positions to directions by comparing them with the last value, and plays those
 * directions' sequences.
 */
#include "VNL_MIDI_Drivers/actions/keys/VNL_DriverShuttleKeySequenceAction.h"

void VNL_DriverShuttleKeySequenceAction::Execute(ControlAxis axis, std::int32_t value,
                                                 VNL_MIDIMessage* message) {
    const KeySequence* sequence = SequenceForAxis(axis, value);
    if (sequence && !sequence->empty()) {
        // Unlike the base, every event with a non-empty sequence starts a context, so a return to
        // the centre plays direction 2's first step before TerminateAll ends everything.
        StartContext(*sequence);
    }
    if (value == 0) {
        TerminateAll();
    }
    VNL_DriverAction::Execute(axis, value, message);
}

std::uint32_t VNL_DriverShuttleKeySequenceAction::AxisAndValueToDirectionIndex(ControlAxis,
                                                                               std::int32_t value) {
    // Example: a last value of 3 then 5 gives 1, then 2 gives 0, then 0 or a second 2 gives 2.
    if (value != 0 && value > LastValue()) {
        return 1;
    }
    if (value != 0 && value < LastValue()) {
        return 0;
    }
    return 2;
}
