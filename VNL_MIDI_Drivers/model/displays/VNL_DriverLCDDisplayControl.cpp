/*
 * An LCD line that keeps silent while an override text holds it, redraws on a scroll change only
 * for the emulated-display action type, and takes its width from its index.
 */
#include "VNL_MIDI_Drivers/model/displays/VNL_DriverLCDDisplayControl.h"

#include "VNL_MIDI_Drivers/actions/VNL_DriverAction.h"

namespace {

// The only action type whose display is redrawn when the emulation scroll amount changes.
constexpr std::uint32_t kEmulatedLCDDisplayAction = 0x100003;

}  // namespace

void VNL_DriverLCDDisplayControl::Display() {
    if (!overridden_) {
        VNL_DriverDisplayControl::Display();
    }
}

void VNL_DriverLCDDisplayControl::EmulationScrollAmountChanged() {
    if (action_ && action_->ActionType() == kEmulatedLCDDisplayAction) {
        Display();
    }
}

std::uint32_t VNL_DriverLCDDisplayControl::DisplayWidth() {
    if (index_ <= 1) {
        return 40;
    }
    if (index_ <= 5) {
        return 24;
    }
    return 0;
}

void VNL_DriverLCDDisplayControl::OverrideWithText(std::string_view text) {
    overrideText_ = text;
    overridden_ = true;
    // Sent straight through DisplaySub, because Display stays silent from here until
    // ClearOverride.
    DisplaySub(overrideText_);
}

void VNL_DriverLCDDisplayControl::ClearOverride() {
    // Nothing is resent here.
    overridden_ = false;
}
