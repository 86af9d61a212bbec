/*
 * Gives the shared bank-button logic its note number; construction and press handling come
 * unchanged from Tessel_DriverBankButtonControl.
 */
#pragma once
// The main unit's bank-right button (control group 17, index 7).

#include <cstdint>

#include "VNL_MIDI_Drivers/model/controls/Tessel_DriverBankButtonControl.h"

class Tessel_DriverBankRightControl : public Tessel_DriverBankButtonControl {
  public:
    static constexpr std::uint8_t kBankNote = 0x2F;

    using Tessel_DriverBankButtonControl::Tessel_DriverBankButtonControl;

  protected:
    std::uint8_t BankNoteNumber() const override { return kBankNote; }
};
