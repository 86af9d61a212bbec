#pragma once
// The name line of the 24-channel unit. Line mode 1 ("VNLMode") shows the
// current banks, "(F-button name: parameter name)", the names falling back to
// "F<n>" and "P<n>"; any other mode names the parameter buttons of the
// current parameter bank.

#include <cstdint>
#include <string>

#include "VNL_MIDI_Drivers/actions/displays/VNL_DriverLCDControlNameDisplayAction.h"

class Tessel_Driver_TesselKyLCDDisplayButtonNameAction
    : public VNL_DriverLCDControlNameDisplayAction {
  public:
    static constexpr std::uint32_t kActionType = 0x100006;
    static constexpr std::int32_t kBankNamesMode = 1;

    Tessel_Driver_TesselKyLCDDisplayButtonNameAction(const vnl::plist::Dict& dictionary,
                                                     VNL_DriverControl* owningControl);

    std::uint32_t ActionType() const override { return kActionType; }
    std::uint32_t GetDisplayText(char* buffer, std::uint32_t size) override;
    // The first parameter button of the selected keyset's parameter bank.
    std::int32_t FirstSourceControl() const override;

  private:
    std::string BankNames() const;

    std::int32_t lineMode_ = 0;
};
