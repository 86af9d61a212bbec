/*
 * Finds the buttons an LCD line names. The constructor runs the base's source lookup at once, and
 * sourceFromControl supplies the layer, group, first control, count and width the line draws from.
 */
#include "app/model/VNLLCDDisplayButtonNameAction.h"

#include "app/model/VNLControl.h"
#include "app/model/VNLLayer.h"
#include "app/model/VNLLayoutService.h"

namespace vnl::app {

VNLLCDDisplayButtonNameAction::VNLLCDDisplayButtonNameAction(VNLControl* control)
    : VNLDisplayControlNameAction(control) {
    getSourceControlInfoFromControl();
}

std::optional<VNLDisplayControlNameAction::Source>
VNLLCDDisplayButtonNameAction::sourceFromControl() const {
    const VNLControl* display = owningControl();
    if (!display)
        return std::nullopt;
    // A display that is not placed in a layer counts as layer 0.
    const std::int64_t layer = display->layer() ? display->layer()->index() : 0;
    auto record =
        layoutService().sourceButtonGroupFromGroup(display->groupID(), display->controlIndex());
    // With no source record the count and width are 0, so the line names no buttons.
    if (!record)
        return Source{layer, 0, 0, 0, 0};
    return Source{layer, record->group, record->firstControl, record->count, record->width};
}

}  // namespace vnl::app
