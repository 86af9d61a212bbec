/*
 * Reads, writes and maps the jog wheel: the sensitivity follows the base control's keys, and modes
 * map to the jog's three action types.
 */
#include "app/model/VNLJogControl.h"

#include "app/model/VNLActionTypes.h"
#include "app/model/VNLArchiveKeys.h"
#include "app/model/VNLArchiveReader.h"
#include "app/model/VNLArchiveValues.h"

namespace vnl::app {

VNLJogControl::VNLJogControl(const VNLArchiveReader& archive, const VNLControlPlace& place)
    : VNLControl(archive, place) {
    // The body runs after the member initializer, so a missing key keeps the default of 64.
    sensitivity_ = archive.int64(VNL_Key_JogSensitivity, VNLArchiveReader::Need::Required)
                       .value_or(sensitivity_);
}

std::int64_t VNLJogControl::actionModeToActionType(std::int64_t mode) const {
    return actionTypeFromTable(mode, ActionType::JogSpecial, ActionType::JogMIDI,
                               ActionType::JogEmulation);
}

void VNLJogControl::writeTo(plist::Dict& dict) const {
    VNLControl::writeTo(dict);
    put(dict, VNL_Key_JogSensitivity, plist::Value(sensitivity_));
}

}  // namespace vnl::app
