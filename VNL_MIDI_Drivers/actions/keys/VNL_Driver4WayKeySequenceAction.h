#pragma once
// The trackball's four-way key sequences: axis 0 gives directions 0 (negative)
// and 1, any other axis 2 (negative) and 3. A movement that comes sooner than
// the keyset's trackball sensitivity allows after the last accepted one is
// dropped whole; zero values always pass.

#include "VNL_MIDI_Drivers/actions/keys/VNL_DriverMultipleKeySequenceAction.h"

class VNL_Driver4WayKeySequenceAction : public VNL_DriverMultipleKeySequenceAction {
  public:
    static constexpr std::uint32_t kType = 0x302;

    using VNL_DriverMultipleKeySequenceAction::VNL_DriverMultipleKeySequenceAction;

    std::uint32_t ActionType() const override { return kType; }
    void Execute(ControlAxis axis, std::int32_t value, VNL_MIDIMessage* message) override;
    std::uint32_t NumberOfDirections() const override { return 4; }
    std::uint32_t AxisAndValueToDirectionIndex(ControlAxis axis, std::int32_t value) override;

  private:
    double AcceptInterval();

    double lastAcceptedTime_ = 0.0;
};
