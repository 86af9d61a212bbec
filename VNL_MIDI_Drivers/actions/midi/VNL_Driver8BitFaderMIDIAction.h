#pragma once
// The MIDI action of a fader that reports eight bits (0 to 255). A custom
// message takes the position halved, halves rounded up, and never above 7F,
// so the top of the fader sends 7F.

#include "VNL_MIDI_Drivers/actions/midi/VNL_DriverEncoderMIDIAction.h"

class VNL_Driver8BitFaderMIDIAction final : public VNL_DriverEncoderMIDIAction {
  public:
    static constexpr std::int32_t kLargestCustomValue = 0x7F;

    using VNL_DriverEncoderMIDIAction::VNL_DriverEncoderMIDIAction;

    std::uint32_t ActionType() const override { return 0x609; }
    void Execute(ControlAxis axis, std::int32_t value, VNL_MIDIMessage* message) override;
};
