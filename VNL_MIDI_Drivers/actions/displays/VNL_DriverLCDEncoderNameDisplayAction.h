#pragma once
// The name line over a row of encoders. The layer draws it again when an
// encoder's user name changes.

#include "VNL_MIDI_Drivers/actions/displays/VNL_DriverLCDControlNameDisplayAction.h"

class VNL_DriverLCDEncoderNameDisplayAction : public VNL_DriverLCDControlNameDisplayAction {
  public:
    using VNL_DriverLCDControlNameDisplayAction::VNL_DriverLCDControlNameDisplayAction;
};
