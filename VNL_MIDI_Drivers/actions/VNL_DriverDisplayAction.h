#pragma once
// An action held by a display control: it supplies the text the display shows.

#include <cstdint>

#include "VNL_MIDI_Drivers/actions/VNL_DriverAction.h"

class VNL_DriverDisplayAction : public VNL_DriverAction {
  public:
    using VNL_DriverAction::VNL_DriverAction;

    // Writes the text as a NUL-terminated string of at most size - 1
    // characters; returns the number of characters written.
    virtual std::uint32_t GetDisplayText(char* buffer, std::uint32_t size) = 0;
    // The display control this action feeds.
    virtual VNL_DriverControl* GetDisplay();
};
