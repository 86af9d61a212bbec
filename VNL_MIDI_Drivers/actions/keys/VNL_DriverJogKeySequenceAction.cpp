/*
 * Throttles jog movements so a new key sequence starts only once a step interval has passed.
 */
#include "VNL_MIDI_Drivers/actions/keys/VNL_DriverJogKeySequenceAction.h"

void VNL_DriverJogKeySequenceAction::Execute(ControlAxis axis, std::int32_t value,
                                             VNL_MIDIMessage* message) {
    const double now = Now();
    if (value == 0 || now >= lastAcceptedTime_ + StepInterval()) {
        if (value != 0) {
            lastAcceptedTime_ = now;
        }
        VNL_DriverMultipleKeySequenceAction::Execute(axis, value, message);
        return;
    }
    // A movement inside the interval skips the multiple-key-sequence handling, goes straight to
    // VNL_DriverAction::Execute, and does not restart the interval.
    VNL_DriverAction::Execute(axis, value, message);
}

std::uint32_t VNL_DriverJogKeySequenceAction::AxisAndValueToDirectionIndex(ControlAxis,
                                                                           std::int32_t value) {
    return value < 0 ? 0 : 1;
}
