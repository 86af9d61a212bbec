#pragma once
// The shuttle ring: a plain control that hands its position to its action.

#include "VNL_MIDI_Drivers/model/controls/VNL_DriverControl.h"

class VNL_DriverShuttleControl : public VNL_DriverControl {
  public:
    using VNL_DriverControl::VNL_DriverControl;
};
