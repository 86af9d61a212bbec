/*
 * Adds the latch flag to the base control's archive reading, copying and writing, and maps "Set
 * All Controls" modes to the button action types.
 */
#include "app/model/VNLButtonControl.h"

#include "app/model/VNLActionTypes.h"
#include "app/model/VNLArchiveKeys.h"
#include "app/model/VNLArchiveReader.h"
#include "app/model/VNLArchiveValues.h"

namespace vnl::app {

VNLButtonControl::VNLButtonControl(const VNLArchiveReader& archive, const VNLControlPlace& place)
    : VNLControl(archive, place) {
    // A missing latch key leaves the button unlatched.
    setLatched(archive.flag(VNL_Key_Latched, VNLArchiveReader::Need::Required).value_or(false));
}

bool VNLButtonControl::copyFromWithoutEmulation(const VNLControl& other) {
    // When the base refuses (differing type codes), nothing is copied, not even the latch.
    if (!VNLControl::copyFromWithoutEmulation(other))
        return false;
    setLatched(other.latched());
    return true;
}

std::int64_t VNLButtonControl::actionModeToActionType(std::int64_t mode) const {
    return actionTypeFromTable(mode, ActionType::ButtonSpecial, ActionType::ButtonMIDI,
                               ActionType::ButtonEmulation);
}

void VNLButtonControl::writeTo(plist::Dict& dict) const {
    VNLControl::writeTo(dict);
    // Stored as the integer 1 or 0, not as a boolean.
    put(dict, VNL_Key_Latched, plist::Value(std::int64_t{latched() ? 1 : 0}));
}

}  // namespace vnl::app
