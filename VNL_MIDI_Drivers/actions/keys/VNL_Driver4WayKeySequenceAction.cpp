/*
 * Drops trackball movements that come too soon after the last accepted one, and maps axis and sign
 * to four directions.
 */
#include "VNL_MIDI_Drivers/actions/keys/VNL_Driver4WayKeySequenceAction.h"

#include <algorithm>

#include "VNL_MIDI_Drivers/model/controls/VNL_Driver4WayControl.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverControl.h"
#include "VNL_MIDI_Drivers/model/keysets/VNL_DriverKeyset.h"

void VNL_Driver4WayKeySequenceAction::Execute(ControlAxis axis, std::int32_t value,
                                              VNL_MIDIMessage* message) {
    if (value != 0) {
        const double now = Now();
        // A movement exactly one interval later passes. Only accepted movements restart the
        // interval.
        if (lastAcceptedTime_ + AcceptInterval() > now) {
            return;
        }
        lastAcceptedTime_ = now;
    }
    VNL_DriverMultipleKeySequenceAction::Execute(axis, value, message);
}

std::uint32_t VNL_Driver4WayKeySequenceAction::AxisAndValueToDirectionIndex(ControlAxis axis,
                                                                            std::int32_t value) {
    if (axis == ControlAxis::First) {
        // Zero counts as positive: direction 1 on the first axis, 3 on any other.
        return value < 0 ? 0 : 1;
    }
    return value < 0 ? 2 : 3;
}

double VNL_Driver4WayKeySequenceAction::AcceptInterval() {
    VNL_DriverKeyset* keyset = owningControl_ ? owningControl_->Keyset() : nullptr;
    if (!keyset) {
        // Without a keyset the interval is 0.
        return 0.0;
    }
    // Truncated to a table index; a stored value outside the table (or not a
    // number) takes the nearest end.
    const float sensitivity = keyset->GetTrackballSensitivity();
    // 37.9 gives 37, 150 gives 100 and -5 gives 0.
    const std::uint32_t index =
        sensitivity >= 0.0f ? static_cast<std::uint32_t>(std::min(sensitivity, 100.0f)) : 0;
    return VNL_Driver4WayControl::TimeIntervalFromSensitivity(index);
}
