/*
 * Rounds half up by adding 0.5 and truncating: 2.5 gives 3, and -2.5 gives -2.
 */
#include "VNL_MIDI_Drivers/actions/points/VNL_Driver_PointCalculator.h"

#include <cmath>

double VNL_Driver_PointCalculator::Rounded(double coordinate) {
    return std::trunc(coordinate + 0.5);
}
