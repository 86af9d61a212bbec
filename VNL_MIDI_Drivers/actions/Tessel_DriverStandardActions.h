#pragma once
// The product's action factory: its own rules for the built-in commands, the
// R/B and 24-channel unit buttons, the encoder procedures and the LCD-button
// displays come first; every other code goes to the framework table. The
// product I/O processor makes it and puts it in the driver's context
// (ActionCreator()).

#include "VNL_MIDI_Drivers/actions/VNL_DriverStandardActions.h"

class Tessel_DriverStandardActions : public VNL_DriverStandardActions {
  public:
    std::unique_ptr<VNL_DriverAction> CreateActionFromArchive(
        const vnl::plist::Dict& dictionary, VNL_DriverControl* owningControl) override;
};
