/*
 * Builds the 24-channel unit's name line. In mode 1, BankNames looks up two buttons on the source
 * layer: the F button at the keyset's parameter bank, and the parameter button at the keyset's
 * action bank within that parameter bank. It joins their names. Any other mode uses the base
 * class's control names, starting at the first parameter of the model's parameter bank.
 */
#include "VNL_MIDI_Drivers/actions/displays/Tessel_Driver_TesselKyLCDDisplayButtonNameAction.h"

#include "VNLCommon/ControlGroups.h"
#include "VNLCommon/VNL_KeyStrings.h"
#include "VNL_MIDI_Drivers/model/Tessel_DriverModelData.h"
#include "VNL_MIDI_Drivers/model/keysets/Tessel_DriverKeyset.h"
#include "platform/plist/Value.h"

namespace {

using vnl::common::ControlGroup;
using vnl::common::Index;

constexpr std::size_t kMaxBankName = 17;

// The control's name, or the fallback when it has none.
std::string NameOr(VNL_DriverControl& control, const char* prefix, std::uint32_t bank) {
    const std::string& name = control.DisplayableName();
    // An empty name becomes the prefix and the bank counted from 1, so bank 2 gives "F3"; widening
    // to 64 bits keeps the + 1 from wrapping.
    return name.empty() ? prefix + std::to_string(std::uint64_t{bank} + 1)
                        : name.substr(0, kMaxBankName);
}

}  // namespace

Tessel_Driver_TesselKyLCDDisplayButtonNameAction::Tessel_Driver_TesselKyLCDDisplayButtonNameAction(
    const vnl::plist::Dict& dictionary, VNL_DriverControl* owningControl)
    : VNL_DriverLCDControlNameDisplayAction(dictionary, owningControl),
      lineMode_(dictionary.int32(vnl::common::VNL_Key_Mode).value_or(0)) {}

std::int32_t Tessel_Driver_TesselKyLCDDisplayButtonNameAction::FirstSourceControl() const {
    const auto* model = dynamic_cast<const Tessel_DriverModelData*>(
        owningControl_ ? owningControl_->Owner() : nullptr);
    // Parameter bank 2 starts at 2 × kKyParametersPerBank; without a Tessel model the first
    // control is 0.
    return model ? static_cast<std::int32_t>(model->TesselKyParamBank() *
                                             vnl::common::kKyParametersPerBank)
                 : 0;
}

std::string Tessel_Driver_TesselKyLCDDisplayButtonNameAction::BankNames() const {
    auto* keyset =
        dynamic_cast<Tessel_DriverKeyset*>(owningControl_ ? owningControl_->Keyset() : nullptr);
    std::string line = "(";
    // Without a keyset or an F button the line is just "(".
    if (!keyset) {
        return line;
    }
    const auto layer = static_cast<std::uint32_t>(sourceLayer_);
    const std::uint32_t parameterBank = keyset->TesselKyParamBank();
    VNL_DriverControl* fButton =
        keyset->ControlAt(layer, Index(ControlGroup::KyFButtons), parameterBank);
    if (!fButton) {
        return line;
    }
    const std::uint32_t actionBank = keyset->TesselKyActionBank();
    VNL_DriverControl* parameter =
        keyset->ControlAt(layer, Index(ControlGroup::KyParameterButtons),
                          actionBank + vnl::common::kKyParametersPerBank * parameterBank);
    if (parameter) {
        line += NameOr(*fButton, "F", parameterBank) + ": " + NameOr(*parameter, "P", actionBank);
    }
    return line + ")";
}

std::uint32_t Tessel_Driver_TesselKyLCDDisplayButtonNameAction::GetDisplayText(char* buffer,
                                                                               std::uint32_t size) {
    // Only mode 1 builds bank names; any other mode reads the base class's text.
    if (lineMode_ != kBankNamesMode) {
        return VNL_DriverLCDControlNameDisplayAction::GetDisplayText(buffer, size);
    }
    return CopyDisplayText(BankNames(), buffer, size);
}
