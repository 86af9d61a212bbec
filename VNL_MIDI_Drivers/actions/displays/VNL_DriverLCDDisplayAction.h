#pragma once
// Common base of the actions that feed an LCD line (text, control names,
// emulated host LCD, icons).

#include "VNL_MIDI_Drivers/actions/displays/VNL_DriverDisplayAction.h"

class VNL_DriverLCDDisplayAction : public VNL_DriverDisplayAction {
  public:
    using VNL_DriverDisplayAction::VNL_DriverDisplayAction;
};
