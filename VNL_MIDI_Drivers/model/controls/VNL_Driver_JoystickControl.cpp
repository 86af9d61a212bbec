/*
 * Builds the joystick as an absolute continuous control that keeps a stored sensitivity. Its
 * Execute skips the continuous layer, so it never joins the master timer.
 */
#include "VNL_MIDI_Drivers/model/controls/VNL_Driver_JoystickControl.h"

#include "VNLCommon/VNL_KeyStrings.h"
#include "platform/plist/Value.h"

VNL_Driver_JoystickControl::VNL_Driver_JoystickControl(std::uint32_t type, ControlName name,
                                                       const ControlPlace& place)
    : VNL_DriverContinuousControl(type, std::move(name), place, true) {}

VNL_Driver_JoystickControl::VNL_Driver_JoystickControl(const vnl::plist::Dict& dictionary,
                                                       const ControlPlace& place)
    : VNL_DriverContinuousControl(dictionary, place, true) {
    // Without "VNLJoySens" the default of 2 stays. The stored value is taken as is, with no
    // clamping as the jog wheel does.
    if (const auto sensitivity = dictionary.int32(vnl::common::VNL_Key_Joystick_Sensitivity)) {
        sensitivity_ = *sensitivity;
    }
}

void VNL_Driver_JoystickControl::SetSensitivity(std::int32_t sensitivity) {
    // Any value is stored unchanged.
    sensitivity_ = sensitivity;
}

std::int32_t VNL_Driver_JoystickControl::Sensitivity() {
    return sensitivity_;
}

void VNL_Driver_JoystickControl::Execute(std::int32_t value, ControlAxis axis,
                                         VNL_MIDIMessage* message) {
    // Going straight to VNL_DriverControl::Execute bypasses timer registration, so InTimer stays
    // false and no idle 0 is sent.
    VNL_DriverControl::Execute(value, axis, message);
}
