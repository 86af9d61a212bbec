#pragma once
// Emulation mode A: the surface presents itself as a Mackie Control (device byte 0x14).

#include "VNL_MIDI_Drivers/model/responders/EmulationSysExResponder.h"

class VNL_Driver_EmulationModeAResponder final : public EmulationSysExResponder {
  public:
    // Joins the keyset's unmapper.
    explicit VNL_Driver_EmulationModeAResponder(VNL_DriverKeyset* keyset);
};
