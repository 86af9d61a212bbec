/*
 * Returns the owning control, null when none is set, as the action's display.
 */
#include "VNL_MIDI_Drivers/actions/VNL_DriverDisplayAction.h"

VNL_DriverControl* VNL_DriverDisplayAction::GetDisplay() {
    return owningControl_;
}
