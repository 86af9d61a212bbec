/*
 * Keeps an emulated LCD line's geometry in step with the display it sits on. A new action, and
 * each re-attachment, takes the encoder count and width from the layout service for the owning
 * display's group and index. An archived action instead takes the first encoder, count and width
 * from the archive. writeTo stores these three after the base's keys.
 */
#include "app/model/VNLLCDDisplayEmulationAction.h"

#include "app/model/VNLArchiveKeys.h"
#include "app/model/VNLArchiveReader.h"
#include "app/model/VNLArchiveValues.h"
#include "app/model/VNLControl.h"
#include "app/model/VNLLayoutService.h"

namespace vnl::app {

using Need = VNLArchiveReader::Need;

VNLLCDDisplayEmulationAction::VNLLCDDisplayEmulationAction(VNLControl* control, std::int64_t source)
    : VNLDisplayEmulationAction(control, source) {
    getDisplayInfoFromControl();
}

VNLLCDDisplayEmulationAction::VNLLCDDisplayEmulationAction(const VNLArchiveReader& archive,
                                                           VNLControl* control)
    : VNLDisplayEmulationAction(archive, control) {
    // A missing value reads as 0. The base constructor cannot reach this class's setOwningControl,
    // so these archived values are not overwritten by the layout.
    setFirstEncoder(archive.int32(VNL_Key_ControlIndex, Need::Required).value_or(0));
    setNumEncoders(archive.int32(VNL_Key_Count, Need::Required).value_or(0));
    setDisplayWidth(archive.int32(VNL_Key_Width, Need::Required).value_or(0));
}

void VNLLCDDisplayEmulationAction::setOwningControl(VNLControl* control) {
    VNLDisplayEmulationAction::setOwningControl(control);
    getDisplayInfoFromControl();
}

// Only the count and width come from the layout; the first encoder is left as it is.
void VNLLCDDisplayEmulationAction::getDisplayInfoFromControl() {
    const VNLControl* display = owningControl();
    // Without an owning control the geometry is unchanged.
    if (!display)
        return;
    const EmulatedDisplayInfo& info =
        layoutService().emulatedDisplayInfoFromGroup(display->groupID(), display->controlIndex());
    setNumEncoders(info.encoderCount);
    setDisplayWidth(info.width);
}

void VNLLCDDisplayEmulationAction::writeTo(plist::Dict& dict) const {
    VNLDisplayEmulationAction::writeTo(dict);
    put(dict, VNL_Key_ControlIndex, plist::Value(firstEncoder()));
    put(dict, VNL_Key_Count, plist::Value(numEncoders()));
    put(dict, VNL_Key_Width, plist::Value(displayWidth()));
}

}  // namespace vnl::app
