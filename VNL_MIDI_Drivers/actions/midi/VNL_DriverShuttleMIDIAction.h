#pragma once
// The shuttle ring's MIDI action: each position is one message.

#include "VNL_MIDI_Drivers/actions/midi/VNL_DriverMIDIAction.h"

class VNL_DriverShuttleMIDIAction final : public VNL_DriverMIDIAction {
  public:
    using VNL_DriverMIDIAction::VNL_DriverMIDIAction;

    std::uint32_t ActionType() const override { return 0x404; }
};
