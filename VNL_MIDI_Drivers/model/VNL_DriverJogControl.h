#pragma once
// The jog wheel: it turns relative to its last position.

#include "VNL_MIDI_Drivers/model/VNL_DriverContinuousControl.h"

class VNL_DriverJogControl : public VNL_DriverContinuousControl {
  public:
    using VNL_DriverContinuousControl::VNL_DriverContinuousControl;
};
