/*
 * Builds faders as absolute continuous controls and lets only the first eight of them take values
 * or send feedback.
 */
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverFaderControl.h"

VNL_DriverFaderControl::VNL_DriverFaderControl(std::uint32_t type, ControlName name,
                                               const ControlPlace& place)
    : VNL_DriverContinuousControl(type, std::move(name), place, true) {}

VNL_DriverFaderControl::VNL_DriverFaderControl(const vnl::plist::Dict& dictionary,
                                               const ControlPlace& place)
    : VNL_DriverContinuousControl(dictionary, place, true) {}

void VNL_DriverFaderControl::Execute(std::int32_t value, ControlAxis axis,
                                     VNL_MIDIMessage* message) {
    // Skipping VNL_DriverContinuousControl::Execute keeps the fader off the master timer. Faders
    // at index 8 or above drop input and keep their value.
    if (index_ < kActingFaders) {
        VNL_DriverControl::Execute(value, axis, message);
    }
}

void VNL_DriverFaderControl::Display() {
    // The same index gate applies to feedback.
    if (index_ < kActingFaders) {
        VNL_DriverControl::Display();
    }
}
