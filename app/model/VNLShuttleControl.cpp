/*
 * Maps a shuttle action mode to its type code by handing the shuttle's special, MIDI and emulation
 * codes to actionTypeFromTable.
 */
#include "app/model/VNLShuttleControl.h"

#include "app/model/VNLActionTypes.h"

namespace vnl::app {

std::int64_t VNLShuttleControl::actionModeToActionType(std::int64_t mode) const {
    return actionTypeFromTable(mode, ActionType::ShuttleSpecial, ActionType::ShuttleMIDI,
                               ActionType::ShuttleEmulation);
}

}  // namespace vnl::app
