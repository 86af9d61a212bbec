/*
 * Reads, writes and copies a two-colour button. The archive constructor reads the on colour, off
 * colour and group index after the button base and keeps the field defaults (7, 7, kNoGroup) for
 * any missing key. writeTo appends the same three keys after the base's keys.
 */
#include "app/model/VNLMultiColorButtonControl.h"

#include "app/model/VNLArchiveKeys.h"
#include "app/model/VNLArchiveReader.h"
#include "app/model/VNLArchiveValues.h"

namespace vnl::app {

using Need = VNLArchiveReader::Need;

VNLMultiColorButtonControl::VNLMultiColorButtonControl(const VNLArchiveReader& archive,
                                                       const VNLControlPlace& place)
    : VNLButtonControl(archive, place) {
    onColor_ = archive.int64(VNL_Key_OnColor, Need::Required).value_or(onColor_);
    offColor_ = archive.int64(VNL_Key_OffColor, Need::Required).value_or(offColor_);
    memberOfGroup_ =
        archive.int64(VNL_Key_TesselKyButtonGroup, Need::Required).value_or(memberOfGroup_);
}

// Returns false only when the base copy fails, before any colour is touched. A control of another
// button class still gets the base part copied and returns true.
bool VNLMultiColorButtonControl::copyFromWithoutEmulation(const VNLControl& other) {
    if (!VNLButtonControl::copyFromWithoutEmulation(other))
        return false;
    if (const auto* button = dynamic_cast<const VNLMultiColorButtonControl*>(&other)) {
        onColor_ = button->onColor_;
        offColor_ = button->offColor_;
    }
    return true;
}

// Goes through the setters without the base copy and cannot fail; the group membership stays as it
// was.
void VNLMultiColorButtonControl::copyMultiColorButton(const VNLMultiColorButtonControl& other) {
    setUserName(other.userName());
    setAction(other.action());
    setLatched(other.latched());
    onColor_ = other.onColor_;
    offColor_ = other.offColor_;
}

void VNLMultiColorButtonControl::writeTo(plist::Dict& dict) const {
    VNLButtonControl::writeTo(dict);
    put(dict, VNL_Key_OnColor, plist::Value(onColor_));
    put(dict, VNL_Key_OffColor, plist::Value(offColor_));
    put(dict, VNL_Key_TesselKyButtonGroup, plist::Value(memberOfGroup_));
}

}  // namespace vnl::app
