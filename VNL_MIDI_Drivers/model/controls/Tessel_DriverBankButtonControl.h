#pragma once
// What the main unit's bank-left and bank-right buttons share. In a keyset
// that emulates a control surface for a host, holding bank enable turns them
// into bank notes for the host; otherwise they are plain buttons.
//
// A release goes where its press went: the release of a press that became a
// bank note closes the note (and never reaches the action), the release of a
// press that ran the action reaches the action, whatever bank enable does in
// between.

#include <cstdint>

#include "VNL_MIDI_Drivers/model/controls/VNL_DriverButtonControl.h"

class HostMIDIOutput;

class Tessel_DriverBankButtonControl : public VNL_DriverButtonControl {
  public:
    using VNL_DriverButtonControl::VNL_DriverButtonControl;

    void Execute(std::int32_t value, ControlAxis axis, VNL_MIDIMessage* message) override;

  protected:
    // The note number of the button's bank note.
    virtual std::uint8_t BankNoteNumber() const = 0;

  private:
    bool InEmulationMode();
    void SendBankNote(HostMIDIOutput& host, bool pressed);

    // The last press became a bank note and its release is still to come.
    bool pressSentNote_ = false;
};
