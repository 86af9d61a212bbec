#pragma once
// The main unit's bank buttons share two flags across controls: a bank-enable
// button held down turns the bank buttons into bank switches, and a switch
// made while it is held keeps its release from counting as a click.

class BankState {
  public:
    virtual ~BankState() = default;
    virtual void SetBankChangeEnabled(bool enabled) = 0;
    virtual bool IsBankChangeEnabled() const = 0;
    virtual void SetBankChangePerformed(bool performed) = 0;
    virtual bool WasBankChangePerformed() const = 0;
};
