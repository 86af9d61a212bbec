#pragma once
// The shuttle ring's key sequences: direction 1 when the ring's position
// grows, 0 when it shrinks (whichever side of the centre it is on), 2 when it
// returns to the centre or repeats its position. Every change plays the first
// step of its direction; the return to the centre ends everything.

#include "VNL_MIDI_Drivers/actions/keys/VNL_DriverMultipleKeySequenceAction.h"

class VNL_DriverShuttleKeySequenceAction : public VNL_DriverMultipleKeySequenceAction {
  public:
    static constexpr std::uint32_t kType = 0x402;

    using VNL_DriverMultipleKeySequenceAction::VNL_DriverMultipleKeySequenceAction;

    std::uint32_t ActionType() const override { return kType; }
    void Execute(ControlAxis axis, std::int32_t value, VNL_MIDIMessage* message) override;
    std::uint32_t NumberOfDirections() const override { return 3; }
    std::uint32_t AxisAndValueToDirectionIndex(ControlAxis axis, std::int32_t value) override;
};
