/*
 * Chooses the product's action class for an archive action dictionary before the framework table
 * is consulted. Each rule pairs an archive code with a condition on the dictionary or the owning
 * control. Rules are scanned in order and the first match decides, so a specific row must sit
 * above the catch-all row of the same code. Codes that no rule lists fall through to
 * VNL_DriverStandardActions.
 */
#include "VNL_MIDI_Drivers/actions/Tessel_DriverStandardActions.h"

#include <array>

#include "VNLCommon/ControlGroups.h"
#include "VNL_MIDI_Drivers/actions/builtins/Tessel_DriverButtonBuiltInProceduralAction.h"
#include "VNL_MIDI_Drivers/actions/builtins/Tessel_DriverEncoderBuiltInProceduralAction.h"
#include "VNL_MIDI_Drivers/actions/displays/Tessel_Driver_TesselKyLCDDisplayButtonNameAction.h"
#include "VNL_MIDI_Drivers/actions/displays/Tessel_HiResButtonDisplayMIDIorEmulationAction.h"
#include "VNL_MIDI_Drivers/actions/displays/Tessel_HiResButtonDisplayRomIconAction.h"
#include "VNL_MIDI_Drivers/actions/displays/Tessel_HiResButtonDisplayTextAction.h"
#include "VNL_MIDI_Drivers/actions/emulation/Tessel_DriverTesselKyLCDButtonEmulationAction.h"
#include "VNL_MIDI_Drivers/actions/emulation/VNL_DriverButtonEmulationAction.h"
#include "VNL_MIDI_Drivers/actions/keys/VNL_DriverButtonKeySequenceAction.h"
#include "VNL_MIDI_Drivers/actions/mouse/VNL_Driver4WayMouseAction.h"
#include "VNL_MIDI_Drivers/actions/special/Tessel_DriverRBButtonSpecialAction.h"
#include "VNL_MIDI_Drivers/actions/special/VNL_DriverButtonSpecialAction.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverControl.h"

namespace {

using Condition = bool (*)(const vnl::plist::Dict& dictionary, const VNL_DriverControl* control);

using vnl::common::ControlGroup;
using vnl::common::Index;

bool Always(const vnl::plist::Dict&, const VNL_DriverControl*) {
    return true;
}

// True when the dictionary has no 32-bit "Mode" value.
bool WithoutMode(const vnl::plist::Dict& dictionary, const VNL_DriverControl*) {
    return !VNL_DriverStandardActions::BuiltInCommandMode(dictionary);
}

// Mode 1 selects the product's built-in procedure.
bool ProcedureMode(const vnl::plist::Dict& dictionary, const VNL_DriverControl*) {
    return VNL_DriverStandardActions::BuiltInCommandMode(dictionary) == 1;
}

// control may be null when there is no owner, and a null control matches no button group.
bool OnRorBButton(const vnl::plist::Dict&, const VNL_DriverControl* control) {
    return control && (control->GroupIndex() == Index(ControlGroup::RKeys) ||
                       control->GroupIndex() == Index(ControlGroup::BKeys));
}

// Needs both the multi-color button type and the KyLCD button group.
bool OnTesselKyLCDButton(const vnl::plist::Dict&, const VNL_DriverControl* control) {
    return control && control->ControlType() == VNL_DriverControl::kMultiColorButton &&
           control->GroupIndex() == Index(ControlGroup::KyLCDButtons);
}

// One row of kProductRules; a null create means the matching dictionary gets no action at all.
struct Rule {
    std::uint32_t code;
    Condition applies;
    VNL_DriverStandardActions::Creator create;  // none: no action
};

// The first rule whose code and condition match decides; each row names the
// class it makes. Codes without a rule go to the framework table.
constexpr std::array kProductRules{
    Rule{0x101, &WithoutMode, nullptr},
    Rule{0x101, &ProcedureMode,
         &VNL_DriverStandardActions::Create<Tessel_DriverButtonBuiltInProceduralAction>},
    Rule{0x101, &Always, &VNL_DriverStandardActions::Create<VNL_DriverButtonKeySequenceAction>},
    Rule{0x105, &OnRorBButton,
         &VNL_DriverStandardActions::Create<Tessel_DriverRBButtonSpecialAction>},
    Rule{0x105, &Always, &VNL_DriverStandardActions::Create<VNL_DriverButtonSpecialAction>},
    Rule{0x106, &OnTesselKyLCDButton,
         &VNL_DriverStandardActions::Create<Tessel_DriverTesselKyLCDButtonEmulationAction>},
    Rule{0x106, &Always, &VNL_DriverStandardActions::Create<VNL_DriverButtonEmulationAction>},
    Rule{0x201, &Always,
         &VNL_DriverStandardActions::Create<Tessel_DriverEncoderBuiltInProceduralAction>},
    Rule{0x303, &Always, &VNL_DriverStandardActions::Create<VNL_Driver4WayMouseAction>},
    Rule{0x100701, &Always,
         &VNL_DriverStandardActions::Create<Tessel_HiResButtonDisplayTextAction>},
    Rule{0x100707, &Always,
         &VNL_DriverStandardActions::Create<Tessel_HiResButtonDisplayRomIconAction>},
    Rule{0x10070A, &Always,
         &VNL_DriverStandardActions::Create<Tessel_HiResButtonDisplayMIDIorEmulationAction>},
    Rule{0x101100, &Always,
         &VNL_DriverStandardActions::Create<Tessel_Driver_TesselKyLCDDisplayButtonNameAction>},
};

}  // namespace

// For code 0x101, no Mode gives no action, Mode 1 gives the procedural action, and any other Mode,
// 0 included, gives a key sequence.
std::unique_ptr<VNL_DriverAction> Tessel_DriverStandardActions::CreateActionFromArchive(
    const vnl::plist::Dict& dictionary, VNL_DriverControl* owningControl) {
    const auto code = ArchiveActionType(dictionary);
    // A missing or non-integer action type yields no action here, before any rule is tried.
    if (!code) {
        return nullptr;
    }
    for (const Rule& rule : kProductRules) {
        // The condition is only called once the code matches.
        if (rule.code == *code && rule.applies(dictionary, owningControl)) {
            // A matched row ends the search even when it creates nothing, so the framework table
            // never sees that dictionary.
            return rule.create ? rule.create(dictionary, owningControl) : nullptr;
        }
    }
    // For example, code 0x104 has no row here and becomes the framework's button MIDI action.
    return VNL_DriverStandardActions::CreateActionFromArchive(dictionary, owningControl);
}
