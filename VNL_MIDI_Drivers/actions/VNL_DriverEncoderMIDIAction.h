#pragma once
// An encoder's or a fader's MIDI action. A custom message can take a coarser
// value: the fader resolution ("VNLFdrRes") shifts the value right by that
// many bits, and a shifted value equal to the last one sent is not sent
// again. In native mode a stand-alone channel-strip unit's control is sent
// as the message that unit sends.

#include "VNL_MIDI_Drivers/actions/VNL_DriverMIDIAction.h"

class VNL_DriverEncoderMIDIAction : public VNL_DriverMIDIAction {
  public:
    VNL_DriverEncoderMIDIAction(const vnl::plist::Dict& dictionary,
                                VNL_DriverControl* owningControl);

    std::uint32_t ActionType() const override { return 0x204; }
    void Execute(std::uint32_t axis, std::int32_t value, VNL_MIDIMessage* message) override;

  private:
    // Whether the driver is connected to a stand-alone channel-strip unit.
    bool ChannelStripUnit() const;

    std::uint32_t resolution_;
    std::int32_t lastSent_ = -1;
};
