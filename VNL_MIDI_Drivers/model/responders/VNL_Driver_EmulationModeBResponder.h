#pragma once
// Emulation mode B: the surface presents itself as a Logic Control (device byte 0x10).

#include "VNL_MIDI_Drivers/model/responders/EmulationSysExResponder.h"

class VNL_Driver_EmulationModeBResponder final : public EmulationSysExResponder {
  public:
    // Joins the keyset's unmapper.
    explicit VNL_Driver_EmulationModeBResponder(VNL_DriverKeyset* keyset);
};
