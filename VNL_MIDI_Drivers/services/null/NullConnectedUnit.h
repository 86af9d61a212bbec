#pragma once
// Before the product's processor says which unit is connected, every part
// builds for the main unit: no stand-alone flag, no firmware that
// acknowledges screen data.

#include "VNL_MIDI_Drivers/services/ConnectedUnit.h"

class NullConnectedUnit final : public ConnectedUnit {
  public:
    // The mode's zero is the main unit; its names are on the base floor,
    // which the services do not include.
    StandaloneMode Mode() const override { return StandaloneMode{}; }
    bool StandaloneKD() const override { return false; }
    bool StandaloneKDW() const override { return false; }
    bool StandaloneKDW2() const override { return false; }
    bool StandaloneKy() const override { return false; }
    bool KDWVersionAtLeast122() const override { return false; }
};
