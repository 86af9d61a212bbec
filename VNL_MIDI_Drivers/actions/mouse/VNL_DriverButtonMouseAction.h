#pragma once
// A button's mouse action: the press starts the gesture (a click presses the
// left button), the release ends it.

#include "VNL_MIDI_Drivers/actions/mouse/VNL_DriverMouseAction.h"

class VNL_DriverButtonMouseAction final : public VNL_DriverMouseAction {
  public:
    using VNL_DriverMouseAction::VNL_DriverMouseAction;

    std::uint32_t ActionType() const override { return 0x103; }
};
