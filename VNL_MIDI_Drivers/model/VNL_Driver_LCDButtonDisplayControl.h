/*
 * Declares the LCD-button display, built from arguments or from an archived dictionary like any
 * display control. It is six characters wide per line and has a SetTextMode hook that does nothing
 * here but that a subclass can override.
 */
#pragma once
// The display of an LCD button: a few short lines of text on the button.

#include <cstdint>

#include "VNL_MIDI_Drivers/model/ControlName.h"
#include "VNL_MIDI_Drivers/model/VNL_DriverDisplayControl.h"

class VNL_Driver_LCDButtonDisplayControl : public VNL_DriverDisplayControl {
  public:
    VNL_Driver_LCDButtonDisplayControl(std::uint32_t type, ControlName name,
                                       VNL_DriverModelData* model, VNL_DriverKeyset* keyset,
                                       VNL_DriverLayer* layer, std::uint32_t group,
                                       std::uint32_t index);
    VNL_Driver_LCDButtonDisplayControl(const vnl::plist::Dict& dictionary,
                                       VNL_DriverModelData* model, VNL_DriverKeyset* keyset,
                                       VNL_DriverLayer* layer, std::uint32_t group,
                                       std::uint32_t index);

    // Overridden only to ignore emulation scroll changes.
    void EmulationScrollAmountChanged() override;
    std::uint32_t DisplayWidth() override;
    virtual void SetTextMode();
};
