#pragma once
// The joystick: its value is a position, so a movement has no idle end. Its
// sensitivity scales the mouse movement its action makes.

#include <cstdint>

#include "VNL_MIDI_Drivers/model/controls/ControlName.h"
#include "VNL_MIDI_Drivers/model/controls/ControlPlace.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverContinuousControl.h"

class VNL_Driver_JoystickControl : public VNL_DriverContinuousControl {
  public:
    static constexpr std::int32_t kDefaultSensitivity = 2;

    VNL_Driver_JoystickControl(std::uint32_t type, ControlName name, const ControlPlace& place);
    // Also reads "VNLJoySens".
    VNL_Driver_JoystickControl(const vnl::plist::Dict& dictionary, const ControlPlace& place);

    void Execute(std::int32_t value, ControlAxis axis, VNL_MIDIMessage* message) override;

    virtual void SetSensitivity(std::int32_t sensitivity);
    virtual std::int32_t Sensitivity();

  private:
    std::int32_t sensitivity_ = kDefaultSensitivity;
};
