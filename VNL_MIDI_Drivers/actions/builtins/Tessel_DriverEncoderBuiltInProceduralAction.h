#pragma once
// The knob procedure on the product's main unit: the reversed
// colour-secondaries procedures work on pages 1, 2 and 4 of the main unit,
// each page on its own control.

#include "VNL_MIDI_Drivers/actions/builtins/VNL_DriverEncoderBuiltInProceduralAction.h"

class Tessel_DriverEncoderBuiltInProceduralAction
    : public VNL_DriverEncoderBuiltInProceduralAction {
  public:
    using VNL_DriverEncoderBuiltInProceduralAction::VNL_DriverEncoderBuiltInProceduralAction;

    // Fails, posting nothing, on another page or outside the product's keysets.
    bool StartAction(ControlAxis axis, std::int32_t value) override;
};
