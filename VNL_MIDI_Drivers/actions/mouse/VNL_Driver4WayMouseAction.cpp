/*
 * Moves or drags the pointer from a trackball. Each event's ball speed goes through a squared
 * acceleration table, keeps its sign, and is scaled by the keyset's trackball sensitivity. The
 * result goes to the continuous action's MoveBy, which advances the current point along x or y.
 * The keyset is looked up once, at construction.
 */
#include "VNL_MIDI_Drivers/actions/mouse/VNL_Driver4WayMouseAction.h"

#include <algorithm>
#include <cstdlib>

#include "VNL_MIDI_Drivers/model/controls/VNL_DriverControl.h"
#include "VNL_MIDI_Drivers/model/keysets/VNL_DriverKeyset.h"

namespace {

// Divisor of (sensitivity + 1): with the default sensitivity 8 the factor is 9 / 30 = 0.3.
constexpr float kSensitivityScale = 30.0f;

}  // namespace

// i * i / 64, to six significant digits.
const std::array<float, 65> VNL_Driver4WayMouseAction::k4WayMouseActionAccelerationCurve = {
    0.0f,     0.015625f, 0.0625f,  0.140625f, 0.25f,    0.390625f, 0.5625f,  0.765625f, 1.0f,
    1.26562f, 1.5625f,   1.89062f, 2.25f,     2.64062f, 3.0625f,   3.51562f, 4.0f,      4.51562f,
    5.0625f,  5.64062f,  6.25f,    6.89062f,  7.5625f,  8.26562f,  9.0f,     9.76562f,  10.5625f,
    11.3906f, 12.25f,    13.1406f, 14.0625f,  15.0156f, 16.0f,     17.0156f, 18.0625f,  19.1406f,
    20.25f,   21.3906f,  22.5625f, 23.7656f,  25.0f,    26.2656f,  27.5625f, 28.8906f,  30.25f,
    31.6406f, 33.0625f,  34.5156f, 36.0f,     37.5156f, 39.0625f,  40.6406f, 42.25f,    43.8906f,
    45.5625f, 47.2656f,  49.0f,    50.7656f,  52.5625f, 54.3906f,  56.25f,   58.1406f,  60.0625f,
    62.0156f, 64.0f,
};

// keyset_ is null when there is no owning control, and ContinueAction then falls back to
// kDefaultSensitivity.
VNL_Driver4WayMouseAction::VNL_Driver4WayMouseAction(const vnl::plist::Dict& dictionary,
                                                     VNL_DriverControl* owningControl)
    : VNL_DriverContinuousMouseAction(dictionary, owningControl),
      keyset_(owningControl ? owningControl->Keyset() : nullptr) {}

float VNL_Driver4WayMouseAction::AcceleratedStep(std::int32_t value) {
    const std::size_t last = k4WayMouseActionAccelerationCurve.size() - 1;
    // The value is widened to 64 bits before abs so that the most negative int32 cannot overflow.
    // Speeds above 64 clamp to the last entry: 100 reads entry 64, which is 64.0.
    const auto magnitude = std::min<std::size_t>(
        static_cast<std::size_t>(std::abs(static_cast<std::int64_t>(value))), last);
    const float step = k4WayMouseActionAccelerationCurve[magnitude];
    // The table holds magnitudes only: for -3, entry 3 (0.140625) becomes -0.140625.
    return value < 0 ? -step : step;
}

void VNL_Driver4WayMouseAction::ContinueAction(ControlAxis axis, std::int32_t value) {
    const float sensitivity =
        (keyset_ ? keyset_->GetTrackballSensitivity() : kDefaultSensitivity) + 1.0f;
    // Example: speed 8 on the second axis at default sensitivity gives 1.0 * 9 / 30 = 0.3 pixels
    // along y.
    MoveBy(axis == ControlAxis::Second, AcceleratedStep(value) * (sensitivity / kSensitivityScale));
}
