#pragma once
// A button's key sequence ("VNLKeySeq"): played on press, stopped on release.
// A single keystroke without repeat holds its key for as long as the button is
// held.

#include "VNL_MIDI_Drivers/actions/keys/VNL_DriverKeySequenceAction.h"

class VNL_DriverButtonKeySequenceAction : public VNL_DriverKeySequenceAction {
  public:
    static constexpr std::uint32_t kType = 0x102;

    VNL_DriverButtonKeySequenceAction(const vnl::plist::Dict& dictionary,
                                      VNL_DriverControl* owningControl);

    std::uint32_t ActionType() const override { return kType; }
    const KeySequence* SequenceForAxis(ControlAxis axis, std::int32_t value) override;
    // The key code of the first keystroke; 0 for an empty sequence.
    std::uint16_t GetFirstKeyCode() const;

  private:
    KeySequence sequence_;
};
