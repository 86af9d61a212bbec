/*
 * The fader declares two constructors, one from a type and name and one from a stored dictionary.
 * Both forward to the continuous control with absolute set to true.
 */
#pragma once
// A channel fader: its value is a position.

#include <cstdint>

#include "VNL_MIDI_Drivers/model/VNL_DriverContinuousControl.h"
#include "VNL_MIDI_Drivers/model/VNL_DriverControlName.h"

class VNL_DriverFaderControl : public VNL_DriverContinuousControl {
  public:
    VNL_DriverFaderControl(std::uint32_t type, VNL_DriverControlName name,
                           VNL_DriverModelData* model, VNL_DriverKeyset* keyset,
                           VNL_DriverLayer* layer, std::uint32_t group, std::uint32_t index,
                           bool respondsToMIDI);
    // The dictionary form reads the control from the stored model instead of taking a name.
    VNL_DriverFaderControl(const vnl::plist::Dict& dictionary, VNL_DriverModelData* model,
                           VNL_DriverKeyset* keyset, VNL_DriverLayer* layer, std::uint32_t group,
                           std::uint32_t index, bool respondsToMIDI);
};
