#pragma once
// A rotary encoder (also the trackball rings and the KDW2 encoders). Its user
// name can appear on the LCD lines that show encoder names, so a rename
// refreshes them.

#include <string_view>

#include "VNL_MIDI_Drivers/model/VNL_DriverContinuousControl.h"

class VNL_DriverEncoderControl : public VNL_DriverContinuousControl {
  public:
    using VNL_DriverContinuousControl::VNL_DriverContinuousControl;

    void SetUserName(std::string_view name) override;
};
