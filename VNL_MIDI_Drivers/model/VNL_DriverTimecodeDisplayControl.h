/*
 * Declares the timecode display as a display control that is built like the base, from arguments
 * or from an archived dictionary, and differs from it only in a fixed width and in not reacting to
 * emulation scrolling.
 */
#pragma once
// The main unit's LED timecode display.

#include <cstdint>

#include "VNL_MIDI_Drivers/model/ControlName.h"
#include "VNL_MIDI_Drivers/model/VNL_DriverDisplayControl.h"

class VNL_DriverTimecodeDisplayControl : public VNL_DriverDisplayControl {
  public:
    VNL_DriverTimecodeDisplayControl(std::uint32_t type, ControlName name,
                                     VNL_DriverModelData* model, VNL_DriverKeyset* keyset,
                                     VNL_DriverLayer* layer, std::uint32_t group,
                                     std::uint32_t index);
    VNL_DriverTimecodeDisplayControl(const vnl::plist::Dict& dictionary, VNL_DriverModelData* model,
                                     VNL_DriverKeyset* keyset, VNL_DriverLayer* layer,
                                     std::uint32_t group, std::uint32_t index);

    void EmulationScrollAmountChanged() override;
    // Fixed; it is read neither from the archive nor from the text.
    std::uint32_t DisplayWidth() override;
};
