#pragma once
// An LCD button of the 24-channel unit as an emulated button: it sends what
// the emulated button sends, and the host's answer shows on the LCD button
// as its on or off colour, while the 24-channel unit is used on its own.

#include "VNL_MIDI_Drivers/actions/emulation/VNL_DriverButtonEmulationAction.h"

class Tessel_DriverTesselKyLCDButtonEmulationAction : public VNL_DriverButtonEmulationAction {
  public:
    using VNL_DriverButtonEmulationAction::VNL_DriverButtonEmulationAction;

    // The button's colour message: on colour for a value other than 0, else
    // off colour; nothing unless the 24-channel unit is stand-alone and the
    // owning control is a multi-colour button.
    std::uint32_t UnmappedMessage(std::int32_t value, std::span<std::uint8_t> buffer) override;
};
