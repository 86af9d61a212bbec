#pragma once
// The main unit's bank-left button (control group 18, index 7).

#include "VNL_MIDI_Drivers/model/VNL_DriverButtonControl.h"

class Tessel_DriverBankLeftControl : public VNL_DriverButtonControl {
  public:
    using VNL_DriverButtonControl::VNL_DriverButtonControl;
};
