/*
 * Plain storage behind BankState: each setter writes its field and each getter reads it back, with
 * no checks.
 */
#pragma once
// The two flags the main unit's bank buttons share.

#include "VNL_MIDI_Drivers/services/BankState.h"

class BankFlags final : public BankState {
  public:
    void SetBankChangeEnabled(bool enabled) override { enabled_ = enabled; }
    bool IsBankChangeEnabled() const override { return enabled_; }
    void SetBankChangePerformed(bool performed) override { performed_ = performed; }
    bool WasBankChangePerformed() const override { return performed_; }

  private:
    // Both start false, so bank changes stay off until enabled.
    bool enabled_ = false;
    bool performed_ = false;
};
