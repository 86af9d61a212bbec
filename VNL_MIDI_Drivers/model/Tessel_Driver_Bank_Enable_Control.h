#pragma once
// The bank-enable button (control group 23, index 7).

#include "VNL_MIDI_Drivers/model/VNL_Driver_MultiColorButtonControl.h"

class Tessel_Driver_Bank_Enable_Control : public VNL_Driver_MultiColorButtonControl {
  public:
    using VNL_Driver_MultiColorButtonControl::VNL_Driver_MultiColorButtonControl;
};
