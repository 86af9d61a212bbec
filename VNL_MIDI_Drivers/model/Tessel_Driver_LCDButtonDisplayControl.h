/*
 * Declares an LCD button display control that differs from its base only in its default text and
 * its fixed display width.
 */
#pragma once
// The high-resolution LCD button of the KDW units and the 24-channel unit:
// two lines of seven characters.

#include <cstdint>

#include "VNL_MIDI_Drivers/model/ControlName.h"
#include "VNL_MIDI_Drivers/model/VNL_Driver_LCDButtonDisplayControl.h"

class Tessel_Driver_LCDButtonDisplayControl : public VNL_Driver_LCDButtonDisplayControl {
  public:
    // Both constructors pass every argument on to the base and then set the blank default text.
    Tessel_Driver_LCDButtonDisplayControl(std::uint32_t type, ControlName name,
                                          VNL_DriverModelData* model, VNL_DriverKeyset* keyset,
                                          VNL_DriverLayer* layer, std::uint32_t group,
                                          std::uint32_t index);
    Tessel_Driver_LCDButtonDisplayControl(const vnl::plist::Dict& dictionary,
                                          VNL_DriverModelData* model, VNL_DriverKeyset* keyset,
                                          VNL_DriverLayer* layer, std::uint32_t group,
                                          std::uint32_t index);

    // Overrides the base width with seven characters per line.
    std::uint32_t DisplayWidth() override;
};
