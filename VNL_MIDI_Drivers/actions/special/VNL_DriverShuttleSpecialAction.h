#pragma once
// The shuttle ring's special action: developer mode and raw Ethernet only.

#include "VNL_MIDI_Drivers/actions/special/VNL_DriverSpecialAction.h"

class VNL_DriverShuttleSpecialAction final : public VNL_DriverSpecialAction {
  public:
    using VNL_DriverSpecialAction::VNL_DriverSpecialAction;

    std::uint32_t ActionType() const override { return 0x405; }
};
