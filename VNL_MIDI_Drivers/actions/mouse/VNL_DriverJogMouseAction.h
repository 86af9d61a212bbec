#pragma once
// The jog wheel's mouse action: each tick count is one step of the gesture.

#include "VNL_MIDI_Drivers/actions/mouse/VNL_DriverContinuousMouseAction.h"

class VNL_DriverJogMouseAction final : public VNL_DriverContinuousMouseAction {
  public:
    using VNL_DriverContinuousMouseAction::VNL_DriverContinuousMouseAction;

    std::uint32_t ActionType() const override { return 0x503; }
};
