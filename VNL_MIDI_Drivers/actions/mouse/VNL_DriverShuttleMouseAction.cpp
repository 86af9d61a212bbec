/*
 * Shuttle positions become steps: while a gesture runs, each nonzero position moves by its change
 * from the previous position.
 */
#include "VNL_MIDI_Drivers/actions/mouse/VNL_DriverShuttleMouseAction.h"

void VNL_DriverShuttleMouseAction::Execute(ControlAxis axis, std::int32_t value,
                                           VNL_MIDIMessage* message) {
    if (Started() && value != 0) {
        ContinueAction(axis, value - lastValue_);
    } else {
        VNL_DriverContinuousMouseAction::Execute(axis, value, message);
    }
    lastValue_ = value;
}
