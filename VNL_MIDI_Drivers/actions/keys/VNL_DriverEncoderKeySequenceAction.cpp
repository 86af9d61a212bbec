/*
 * Maps negative encoder values to direction 0, and all others, zero included, to 1.
 */
#include "VNL_MIDI_Drivers/actions/keys/VNL_DriverEncoderKeySequenceAction.h"

std::uint32_t VNL_DriverEncoderKeySequenceAction::AxisAndValueToDirectionIndex(ControlAxis,
                                                                               std::int32_t value) {
    return value < 0 ? 0 : 1;
}
