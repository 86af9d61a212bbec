#pragma once
// A trackball's mouse action: the ball moves (or drags) the pointer along
// both axes, faster the faster it turns, scaled by the keyset's trackball
// sensitivity. The stored operation does not matter once the gesture runs:
// every step follows the axis of its event and nothing scrolls.

#include <array>

#include "VNL_MIDI_Drivers/actions/mouse/VNL_DriverContinuousMouseAction.h"

class VNL_DriverKeyset;

class VNL_Driver4WayMouseAction final : public VNL_DriverContinuousMouseAction {
  public:
    // Step size per ball speed, for speeds 0 to 64: speed squared over 64.
    // Faster balls take the last entry.
    static const std::array<float, 65> k4WayMouseActionAccelerationCurve;
    // The sensitivity used for a trackball that belongs to no keyset.
    static constexpr float kDefaultSensitivity = 8.0f;

    VNL_Driver4WayMouseAction(const vnl::plist::Dict& dictionary, VNL_DriverControl* owningControl);

    std::uint32_t ActionType() const override { return 0x303; }
    // Axis 1 moves y, any other axis x, by the accelerated speed times
    // (sensitivity + 1) / 30.
    void ContinueAction(ControlAxis axis, std::int32_t value) override;

    // The accelerated step for a ball speed, with its sign.
    static float AcceleratedStep(std::int32_t value);

  private:
    VNL_DriverKeyset* keyset_;
};
