/*
 * Makes a continuous control for a joystick that also carries a sensitivity value. The value is
 * read from the archive when present and can be set through SetSensitivity, while execution goes
 * to the generic control's Execute.
 */
#include "VNL_MIDI_Drivers/model/VNL_Driver_JoystickControl.h"

#include "VNLCommon/VNL_KeyStrings.h"
#include "platform/plist/Value.h"

VNL_Driver_JoystickControl::VNL_Driver_JoystickControl(std::uint32_t type, ControlName name,
                                                       VNL_DriverModelData* model,
                                                       VNL_DriverKeyset* keyset,
                                                       VNL_DriverLayer* layer, std::uint32_t group,
                                                       std::uint32_t index, bool respondsToMIDI)
    : VNL_DriverContinuousControl(type, std::move(name), model, keyset, layer, group, index,
                                  respondsToMIDI, true) {}

VNL_Driver_JoystickControl::VNL_Driver_JoystickControl(const vnl::plist::Dict& dictionary,
                                                       VNL_DriverModelData* model,
                                                       VNL_DriverKeyset* keyset,
                                                       VNL_DriverLayer* layer, std::uint32_t group,
                                                       std::uint32_t index, bool respondsToMIDI)
    : VNL_DriverContinuousControl(dictionary, model, keyset, layer, group, index, respondsToMIDI,
                                  true) {
    // A dictionary without the sensitivity key leaves sensitivity_ at its initialiser's value.
    if (const auto sensitivity = dictionary.int32(vnl::common::VNL_Key_Joystick_Sensitivity)) {
        sensitivity_ = *sensitivity;
    }
}

// Stores the value as given, with no range check.
void VNL_Driver_JoystickControl::SetSensitivity(std::int32_t sensitivity) {
    sensitivity_ = sensitivity;
}

std::int32_t VNL_Driver_JoystickControl::Sensitivity() {
    return sensitivity_;
}

void VNL_Driver_JoystickControl::Execute(std::int32_t value, std::uint32_t axis,
                                         VNL_MIDIMessage* message) {
    // Calls VNL_DriverControl::Execute directly, so any Execute override in
    // VNL_DriverContinuousControl is skipped for joysticks; the sensitivity is not applied here.
    VNL_DriverControl::Execute(value, axis, message);
}
