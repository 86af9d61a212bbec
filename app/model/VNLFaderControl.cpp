/*
 * Gives an expansion-unit fader a fallback name from its emulation action. It also maps action
 * modes to the encoder's special and MIDI types or to the fader's own emulation type.
 */
#include "app/model/VNLFaderControl.h"

#include "app/model/VNLActionTypes.h"
#include "app/model/VNLEmulationAction.h"

namespace vnl::app {

std::string VNLFaderControl::displayableName() const {
    std::string name = VNLControl::displayableName();
    if (!name.empty() || !action() || action()->actionType() != ActionType::FaderEmulation) {
        return name;
    }
    const auto* emulation = dynamic_cast<const VNLEmulationAction*>(action());
    // Faders mark group 1 with the arrow, where encoders use group 2.
    return emulation && emulation->emulatedGroup() == 1 ? "   <-->" : name;
}

std::int64_t VNLFaderControl::actionModeToActionType(std::int64_t mode) const {
    return actionTypeFromTable(mode, ActionType::EncoderSpecial, ActionType::EncoderMIDI,
                               ActionType::FaderEmulation);
}

}  // namespace vnl::app
