#pragma once
// The main unit's bank-right button (control group 17, index 7).

#include "VNL_MIDI_Drivers/model/VNL_DriverButtonControl.h"

class Tessel_DriverBankRightControl : public VNL_DriverButtonControl {
  public:
    using VNL_DriverButtonControl::VNL_DriverButtonControl;
};
