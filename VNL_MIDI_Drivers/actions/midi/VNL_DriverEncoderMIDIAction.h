#pragma once
// An encoder's or a fader's MIDI action. A custom message can take a coarser
// value: the fader resolution ("VNLFdrRes") shifts the value right by that
// many bits, and a shifted value equal to the last one sent is not sent
// again. In native mode a stand-alone channel-strip unit's control is sent
// as the message that unit sends.
//
// On a fader the action answers the host's channel volume (controller 07 or
// 27) by handing the message to the unit unchanged, so the fader follows the
// host as it sent it.

#include "VNL_MIDI_Drivers/actions/midi/VNL_DriverMIDIAction.h"

class VNL_DriverEncoderMIDIAction : public VNL_DriverMIDIAction {
  public:
    VNL_DriverEncoderMIDIAction(const vnl::plist::Dict& dictionary,
                                VNL_DriverControl* owningControl);

    std::uint32_t ActionType() const override { return 0x204; }
    void Execute(ControlAxis axis, std::int32_t value, VNL_MIDIMessage* message) override;
    std::uint32_t UnmapMessage(std::span<const std::uint8_t> message,
                               std::span<std::uint8_t> out) override;

  private:
    // Whether the driver is connected to a stand-alone channel-strip unit.
    bool ChannelStripUnit() const;

    // A host message a fader's action hands on: its layer in view and the
    // host's channel volume.
    bool IsFaderVolume(std::span<const std::uint8_t> message, std::size_t room);

    std::uint32_t resolution_;
    std::int32_t lastSent_ = -1;
    // Whether the owning control is a fader.
    bool fader_;
};
