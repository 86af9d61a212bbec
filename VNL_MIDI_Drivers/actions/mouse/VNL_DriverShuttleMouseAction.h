#pragma once
// The shuttle ring's mouse action. The shuttle reports where the ring is, not
// how far it turned: each step of the gesture is the change of position.

#include "VNL_MIDI_Drivers/actions/mouse/VNL_DriverContinuousMouseAction.h"

class VNL_DriverShuttleMouseAction final : public VNL_DriverContinuousMouseAction {
  public:
    using VNL_DriverContinuousMouseAction::VNL_DriverContinuousMouseAction;

    std::uint32_t ActionType() const override { return 0x403; }
    // Every position is kept as the last value, also the first and the rest
    // position.
    void Execute(ControlAxis axis, std::int32_t value, VNL_MIDIMessage* message) override;
};
