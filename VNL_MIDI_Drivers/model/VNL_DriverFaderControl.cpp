/*
 * Faders are continuous controls built with absolute set to true. Only faders whose index is below
 * kActingFaders execute or display; the others ignore values and draw nothing.
 */
#include "VNL_MIDI_Drivers/model/VNL_DriverFaderControl.h"

VNL_DriverFaderControl::VNL_DriverFaderControl(std::uint32_t type, ControlName name,
                                               VNL_DriverModelData* model, VNL_DriverKeyset* keyset,
                                               VNL_DriverLayer* layer, std::uint32_t group,
                                               std::uint32_t index, bool respondsToMIDI)
    : VNL_DriverContinuousControl(type, std::move(name), model, keyset, layer, group, index,
                                  respondsToMIDI, true) {}

VNL_DriverFaderControl::VNL_DriverFaderControl(const vnl::plist::Dict& dictionary,
                                               VNL_DriverModelData* model, VNL_DriverKeyset* keyset,
                                               VNL_DriverLayer* layer, std::uint32_t group,
                                               std::uint32_t index, bool respondsToMIDI)
    : VNL_DriverContinuousControl(dictionary, model, keyset, layer, group, index, respondsToMIDI,
                                  true) {}

void VNL_DriverFaderControl::Execute(std::int32_t value, std::uint32_t axis,
                                     VNL_MIDIMessage* message) {
    // This calls VNL_DriverControl::Execute directly, skipping the continuous control's Execute,
    // so a fader value never registers with the master timer.
    if (index_ < kActingFaders) {
        VNL_DriverControl::Execute(value, axis, message);
    }
}

void VNL_DriverFaderControl::Display() {
    // A fader at or past kActingFaders draws nothing.
    if (index_ < kActingFaders) {
        VNL_DriverControl::Display();
    }
}
