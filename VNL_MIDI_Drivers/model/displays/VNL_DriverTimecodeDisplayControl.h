/*
 * Declares a display control that overrides only the scroll callback and the display width. It has
 * two constructors: one takes a type, name and place, and the other takes an archived dictionary.
 */
#pragma once
// The main unit's LED timecode display.

#include <cstdint>

#include "VNL_MIDI_Drivers/model/controls/ControlName.h"
#include "VNL_MIDI_Drivers/model/controls/ControlPlace.h"
#include "VNL_MIDI_Drivers/model/displays/VNL_DriverDisplayControl.h"

class VNL_DriverTimecodeDisplayControl : public VNL_DriverDisplayControl {
  public:
    VNL_DriverTimecodeDisplayControl(std::uint32_t type, ControlName name,
                                     const ControlPlace& place);
    VNL_DriverTimecodeDisplayControl(const vnl::plist::Dict& dictionary, const ControlPlace& place);

    void EmulationScrollAmountChanged() override;
    std::uint32_t DisplayWidth() override;
};
