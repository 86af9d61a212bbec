#pragma once
// The bank-enable button (control group 23, index 7). In a keyset that
// emulates a control surface for a host it does not act while held: it lets
// the bank-left and bank-right buttons send bank notes. A short tap during
// which no bank note went out counts as a click of the button itself.

#include <cstdint>

#include "VNL_MIDI_Drivers/model/controls/VNL_Driver_MultiColorButtonControl.h"

class Tessel_Driver_Bank_Enable_Control : public VNL_Driver_MultiColorButtonControl {
  public:
    // A press released sooner than this is a click.
    static constexpr double kClickSeconds = 0.3;

    using VNL_Driver_MultiColorButtonControl::VNL_Driver_MultiColorButtonControl;

    void Execute(std::int32_t value, ControlAxis axis, VNL_MIDIMessage* message) override;

  private:
    double pressTime_ = 0;
};
