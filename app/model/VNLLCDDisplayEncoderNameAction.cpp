/*
 * Takes the encoders an LCD line names from the layout service's source record for the owning
 * display. The source is tagged with the display's layer, or 0 when the display has none. The
 * constructor runs the base's source lookup at once.
 */
#include "app/model/VNLLCDDisplayEncoderNameAction.h"

#include "app/model/VNLControl.h"
#include "app/model/VNLLayer.h"
#include "app/model/VNLLayoutService.h"

namespace vnl::app {

VNLLCDDisplayEncoderNameAction::VNLLCDDisplayEncoderNameAction(VNLControl* control)
    : VNLDisplayControlNameAction(control) {
    getSourceControlInfoFromControl();
}

std::optional<VNLDisplayControlNameAction::Source>
VNLLCDDisplayEncoderNameAction::sourceFromControl() const {
    const VNLControl* display = owningControl();
    // Without an owning display there is no source at all.
    if (!display)
        return std::nullopt;
    const SourceControlGroup& record =
        layoutService().sourceControlGroupFromGroup(display->groupID(), display->controlIndex());
    return Source{display->layer() ? display->layer()->index() : 0, record.group,
                  record.firstControl, record.count, record.width};
}

}  // namespace vnl::app
