#pragma once
// An encoder's key sequences: direction 0 turning down (negative values),
// direction 1 turning up. Every movement starts one more sequence; the
// encoder's closing zero ends them all.

#include "VNL_MIDI_Drivers/actions/keys/VNL_DriverMultipleKeySequenceAction.h"

class VNL_DriverEncoderKeySequenceAction : public VNL_DriverMultipleKeySequenceAction {
  public:
    static constexpr std::uint32_t kType = 0x202;

    using VNL_DriverMultipleKeySequenceAction::VNL_DriverMultipleKeySequenceAction;

    std::uint32_t ActionType() const override { return kType; }
    std::uint32_t NumberOfDirections() const override { return 2; }
    std::uint32_t AxisAndValueToDirectionIndex(ControlAxis axis, std::int32_t value) override;
};
