#pragma once
// The jog wheel's key sequences, one per direction as the encoder's. A
// movement starts a sequence only when a step interval has passed since the
// last one it accepted, so a fast spin does not pile up sequences. The
// closing zero always passes, so no key is left down.

#include "VNL_MIDI_Drivers/actions/keys/VNL_DriverMultipleKeySequenceAction.h"

class VNL_DriverJogKeySequenceAction : public VNL_DriverMultipleKeySequenceAction {
  public:
    static constexpr std::uint32_t kType = 0x502;

    using VNL_DriverMultipleKeySequenceAction::VNL_DriverMultipleKeySequenceAction;

    std::uint32_t ActionType() const override { return kType; }
    void Execute(ControlAxis axis, std::int32_t value, VNL_MIDIMessage* message) override;
    std::uint32_t NumberOfDirections() const override { return 2; }
    std::uint32_t AxisAndValueToDirectionIndex(ControlAxis axis, std::int32_t value) override;

  private:
    double lastAcceptedTime_ = 0.0;
};
