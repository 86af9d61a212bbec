/*
 * Gives an encoder a fallback name from its action when the user set none, and maps action modes
 * to the encoder's special, MIDI and emulation action types.
 */
#include "app/model/VNLEncoderControl.h"

#include "app/model/VNLActionTypes.h"
#include "app/model/VNLEmulationAction.h"
#include "app/model/VNLSpecialAction.h"

namespace vnl::app {

std::string VNLEncoderControl::displayableName() const {
    std::string name = VNLControl::displayableName();
    // A user name always wins, and without an action there is nothing to derive a name from.
    if (!name.empty() || !action())
        return name;
    if (action()->actionType() == ActionType::EncoderEmulation) {
        const auto* emulation = dynamic_cast<const VNLEmulationAction*>(action());
        // Only emulation group 2 gets the arrow label; other groups keep the empty name.
        if (emulation && emulation->emulatedGroup() == 2)
            return "   <-->";
    }
    if (action()->actionType() == ActionType::EncoderSpecial) {
        const auto* special = dynamic_cast<const VNLSpecialAction*>(action());
        if (special && special->mode() == VNLSpecialAction::kTrackballSensitivity) {
            return "Tb Sens";
        }
    }
    return name;
}

std::int64_t VNLEncoderControl::actionModeToActionType(std::int64_t mode) const {
    return actionTypeFromTable(mode, ActionType::EncoderSpecial, ActionType::EncoderMIDI,
                               ActionType::EncoderEmulation);
}

}  // namespace vnl::app
