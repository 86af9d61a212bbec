/*
 * Lets one LCD-button label take over another's user name and function. It also narrows the base
 * display's copy rule: a native-MIDI-or-emulation label passes only in its native mode.
 */
#include "app/model/VNLLCDButtonDisplayControl.h"

#include "app/model/TesselButtonDisplayMidiEmulationAction.h"

namespace vnl::app {

void VNLLCDButtonDisplayControl::copyDisplay(const VNLLCDButtonDisplayControl& other) {
    setUserName(other.userName());
    setAction(other.action());
}

bool VNLLCDButtonDisplayControl::copiesAction(const VNLAction& action) const {
    if (!VNLDisplayControl::copiesAction(action))
        return false;
    const auto* label = dynamic_cast<const TesselButtonDisplayMidiEmulationAction*>(&action);
    return !label || label->mode() == TesselButtonDisplayMidiEmulationAction::kNativeMIDI;
}

}  // namespace vnl::app
