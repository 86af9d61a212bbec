#pragma once
// The button procedure on the product's main unit: the colour-secondaries
// procedures work only on the main unit's page that shows their controls,
// and a few of them click a different control on each page.

#include "VNL_MIDI_Drivers/actions/builtins/VNL_DriverButtonBuiltInProceduralAction.h"

class Tessel_DriverButtonBuiltInProceduralAction : public VNL_DriverButtonBuiltInProceduralAction {
  public:
    using VNL_DriverButtonBuiltInProceduralAction::VNL_DriverButtonBuiltInProceduralAction;

    // Fails, posting nothing, off the procedure's page or outside the
    // product's keysets.
    bool StartAction(ControlAxis axis, std::int32_t value) override;

  private:
    bool SelectPointForPage(std::uint32_t page);
};
