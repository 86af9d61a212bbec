/*
 * Scales each trackball movement by the keyset's sensitivity and keeps the result per axis until
 * the ball reports zero, which clears both axes. Execute stores the movement before handing on to
 * the base's Execute. ExecuteRawEthernetMode reads the stored movement for its axis and sends it
 * to the relay as a three-byte controller message. It skips zero values and axes with no stored
 * movement.
 */
#include "VNL_MIDI_Drivers/actions/special/VNL_Driver4WaySpecialAction.h"

#include <algorithm>

#include "VNL_MIDI_Drivers/core/base/units/KTRFerrule_MIDI_Messages.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverControl.h"
#include "VNL_MIDI_Drivers/model/keysets/VNL_DriverKeyset.h"

namespace {

constexpr float kNeutralSensitivity = 50.0f;
constexpr float kFasterPerUnit = static_cast<float>(1.0 / 30.0);
constexpr float kSlowerPerUnit = 0.025f;
constexpr float kSlowestFactor = 0.25f;
constexpr float kSmallestMovement = -64.0f;
constexpr float kLargestMovement = 63.0f;

// The trackball section's controllers: three per trackball from 18 on, the
// axis counted down from the first.
constexpr std::uint32_t kControllersPerTrackball = 3;
constexpr std::uint32_t kFirstTrackballController = 18;
// The status of the section's controller messages when it is the master.
constexpr std::uint32_t kMasterPeripheralStatus = 2;
constexpr std::uint8_t kDataMask = 0x7F;

}  // namespace

// Above 50, each unit adds a thirtieth to the factor; below 50, each unit takes away 0.025, and
// the factor never drops below 0.25. So sensitivity 80 doubles a movement, and 20 or less quarters
// it. Value 40 at 80 gives 80, clamped to 63; value 5 at 20 gives 1.25, truncated to 1.
std::int32_t VNL_Driver4WaySpecialAction::ScaledMovement(std::int32_t value, float sensitivity) {
    float factor = sensitivity >= kNeutralSensitivity
                       ? 1.0f + (sensitivity - kNeutralSensitivity) * kFasterPerUnit
                       : 1.0f - (kNeutralSensitivity - sensitivity) * kSlowerPerUnit;
    factor = std::max(factor, kSlowestFactor);
    const float scaled = static_cast<float>(value) * factor;
    return static_cast<std::int32_t>(std::clamp(scaled, kSmallestMovement, kLargestMovement));
}

// The ball's rest value clears both axes; an axis beyond the two the ball has
// keeps nothing.
void VNL_Driver4WaySpecialAction::Execute(ControlAxis axis, std::int32_t value,
                                          VNL_MIDIMessage* message) {
    if (value == 0) {
        axes_.fill(AxisMovement{});
    } else if (AxisNumber(axis) < kAxisCount) {
        const VNL_DriverKeyset* keyset = Keyset();
        const float sensitivity = keyset ? keyset->GetTrackballSensitivity() : kNeutralSensitivity;
        axes_[AxisNumber(axis)] = {ScaledMovement(value, sensitivity), true};
    }
    VNL_DriverSpecialAction::Execute(axis, value, message);
}

void VNL_Driver4WaySpecialAction::ExecuteRawEthernetMode(ControlAxis axis, std::int32_t value,
                                                         VNL_MIDIMessage*) {
    if (value == 0 || AxisNumber(axis) >= kAxisCount || !owningControl_) {
        return;
    }
    const AxisMovement& movement = axes_[AxisNumber(axis)];
    // A small movement scaled down to zero sends nothing.
    if (!movement.present || movement.scaled == 0) {
        return;
    }
    // Each trackball owns three controllers starting at 18, and the axis number counts down from
    // its first one: trackball 1 sends axis 0 on controller 21 and axis 1 on controller 20.
    const auto controller = static_cast<std::uint8_t>(
        owningControl_->ControlIndex() * kControllersPerTrackball + kFirstTrackballController);
    // The signed movement goes out as seven bits: -1 becomes 0x7F and -64 becomes 0x40.
    const std::array<std::uint8_t, 3> bytes{
        FerruleStatusByteForStatus(kMasterPeripheralStatus),
        static_cast<std::uint8_t>(controller - AxisNumber(axis)),
        static_cast<std::uint8_t>(movement.scaled & kDataMask)};
    SendToRelay(bytes.data(), bytes.size());
}
