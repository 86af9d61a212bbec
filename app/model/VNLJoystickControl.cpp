/*
 * Reads and writes the joystick's sensitivity after the base control's keys, and maps modes to the
 * four-way action types.
 */
#include "app/model/VNLJoystickControl.h"

#include "app/model/VNLActionTypes.h"
#include "app/model/VNLArchiveKeys.h"
#include "app/model/VNLArchiveReader.h"
#include "app/model/VNLArchiveValues.h"

namespace vnl::app {

VNLJoystickControl::VNLJoystickControl(const VNLArchiveReader& archive,
                                       const VNLControlPlace& place)
    : VNLControl(archive, place),
      joystickSensitivity_(
          archive.uint64(VNL_Key_Joystick_Sensitivity, VNLArchiveReader::Need::Required)
              .value_or(0)) {}

std::int64_t VNLJoystickControl::actionModeToActionType(std::int64_t mode) const {
    return actionTypeFromTable(mode, ActionType::FourWaySpecial, ActionType::FourWayMIDI,
                               ActionType::FourWayEmulation);
}

void VNLJoystickControl::writeTo(plist::Dict& dict) const {
    VNLControl::writeTo(dict);
    // The unsigned value is written as a signed plist integer, so a value above the signed maximum
    // would be stored as a negative number.
    put(dict, VNL_Key_Joystick_Sensitivity,
        plist::Value(static_cast<std::int64_t>(joystickSensitivity_)));
}

}  // namespace vnl::app
