/*
 * Gives the trackball control its archive round trip and its copy rule. Colour and brightness are
 * read, written and copied after the base control has handled its own keys. Action modes map onto
 * the four-way action codes.
 */
#include "app/model/VNL4WayControl.h"

#include "app/model/VNLActionTypes.h"
#include "app/model/VNLArchiveKeys.h"
#include "app/model/VNLArchiveReader.h"
#include "app/model/VNLArchiveValues.h"

namespace vnl::app {

using Need = VNLArchiveReader::Need;

VNL4WayControl::VNL4WayControl(const VNLArchiveReader& archive, const VNLControlPlace& place)
    : VNLControl(archive, place) {
    // Both keys are Required, so a missing or wrongly typed value logs a line and keeps the member
    // default: colour 0, brightness 10.
    onColor_ = archive.int64(VNL_Key_Color, Need::Required).value_or(onColor_);
    brightness_ = archive.int64(VNL_Key_Brightness, Need::Required).value_or(brightness_);
}

bool VNL4WayControl::copyFromWithoutEmulation(const VNLControl& other) {
    if (!VNLControl::copyFromWithoutEmulation(other))
        return false;
    // Only a four-way source has these fields. Any other control kind leaves them unchanged, and
    // the call still returns true.
    if (const auto* trackball = dynamic_cast<const VNL4WayControl*>(&other)) {
        onColor_ = trackball->onColor_;
        brightness_ = trackball->brightness_;
    }
    return true;
}

std::int64_t VNL4WayControl::actionModeToActionType(std::int64_t mode) const {
    return actionTypeFromTable(mode, ActionType::FourWaySpecial, ActionType::FourWayMIDI,
                               ActionType::FourWayEmulation);
}

void VNL4WayControl::writeTo(plist::Dict& dict) const {
    VNLControl::writeTo(dict);
    put(dict, VNL_Key_Color, plist::Value(onColor_));
    put(dict, VNL_Key_Brightness, plist::Value(brightness_));
}

}  // namespace vnl::app
