/*
 * Gives display slots their own mode and copy rules: a function is set only in emulation mode with
 * a layer present, and the layer builds it.
 */
#include "app/model/VNLDisplayControl.h"

#include "app/model/VNLActionTypes.h"
#include "app/model/VNLLayer.h"

namespace vnl::app {

void VNLDisplayControl::setActionMode(std::int64_t mode) {
    setAction(nullptr);
    if (mode == ActionMode::Emulation && layer()) {
        setAction(layer()->createEmulatedActionForDisplay(*this));
    }
}

bool VNLDisplayControl::copiesAction(const VNLAction& action) const {
    return action.actionKind() != ActionKind::DisplayEmulation;
}

}  // namespace vnl::app
