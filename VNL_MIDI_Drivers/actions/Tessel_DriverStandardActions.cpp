#include "VNL_MIDI_Drivers/actions/Tessel_DriverStandardActions.h"

#include "VNL_MIDI_Drivers/actions/VNL_DriverPlaceholderAction.h"
#include "VNL_MIDI_Drivers/actions/VNL_DriverPlaceholderDisplayAction.h"
#include "VNL_MIDI_Drivers/model/VNL_DriverControl.h"

namespace {

using Control = VNL_DriverPlaceholderAction;
using Display = VNL_DriverPlaceholderDisplayAction;

constexpr std::uint32_t kRButtonGroup = 9;
constexpr std::uint32_t kBButtonGroup = 10;
constexpr std::uint32_t kTesselKyLCDButtonGroup = 24;
constexpr std::uint32_t kMultiColorButtonType = 9;

bool IsRorBButton(const VNL_DriverControl* control) {
    return control &&
           (control->GroupIndex() == kRButtonGroup || control->GroupIndex() == kBButtonGroup);
}

bool IsTesselKyLCDButton(const VNL_DriverControl* control) {
    return control && control->ControlType() == kMultiColorButtonType &&
           control->GroupIndex() == kTesselKyLCDButtonGroup;
}

}  // namespace

Tessel_DriverStandardActions::Tessel_DriverStandardActions() { Register(this); }

Tessel_DriverStandardActions::~Tessel_DriverStandardActions() { Unregister(this); }

std::unique_ptr<VNL_DriverAction> Tessel_DriverStandardActions::CreateActionFromArchive(
    const vnl::plist::Dict& dictionary, VNL_DriverControl* owningControl) {
    const auto code = ArchiveActionType(dictionary);
    if (!code) {
        return nullptr;
    }
    switch (*code) {
        case 0x101: {
            const auto mode = BuiltInCommandMode(dictionary);
            if (!mode) {
                return nullptr;
            }
            if (*mode == 1) {
                return Control::Make<0x108>(dictionary, owningControl);  // Tessel_DriverButtonBuiltInProceduralAction
            }
            return Control::Make<0x102>(dictionary, owningControl);  // VNL_DriverButtonKeySequenceAction
        }
        case 0x105:
            if (IsRorBButton(owningControl)) {
                return Control::Make<0x105>(dictionary, owningControl);  // Tessel_DriverRBButtonSpecialAction
            }
            return Control::Make<0x105>(dictionary, owningControl);  // VNL_DriverButtonSpecialAction
        case 0x106:
            if (IsTesselKyLCDButton(owningControl)) {
                return Control::Make<0x106>(dictionary, owningControl);  // Tessel_DriverTesselKyLCDButtonEmulationAction
            }
            return Control::Make<0x106>(dictionary, owningControl);  // VNL_DriverButtonEmulationAction
        case 0x201:
            return Control::Make<0x208>(dictionary, owningControl);  // Tessel_DriverEncoderBuiltInProceduralAction
        case 0x303:
            return Control::Make<0x303>(dictionary, owningControl);  // VNL_Driver4WayMouseAction
        case 0x100701:
            return Display::Make<0x100701>(dictionary, owningControl);  // Tessel_HiResButtonDisplayTextAction
        case 0x100707:
            return Display::Make<0x100707>(dictionary, owningControl);  // Tessel_HiResButtonDisplayRomIconAction
        case 0x10070A:
            return Display::Make<0x10070A>(dictionary, owningControl);  // Tessel_HiResButtonDisplayMIDIorEmulationAction
        case 0x101100:
            return Display::Make<0x100006>(dictionary, owningControl);  // Tessel_Driver_TesselKyLCDDisplayButtonNameAction
        default:
            return VNL_DriverStandardActions::CreateActionFromArchive(dictionary, owningControl);
    }
}
