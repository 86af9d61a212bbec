/*
 * Names the emulation mode in effect for the timecode display, read from the selected keyset of
 * the model owning the control, or of the default model when the control or its owner is missing.
 */
#include "app/model/VNLTimecodeDisplayEmulationAction.h"

#include "app/model/VNLControl.h"
#include "app/model/VNLKeyset.h"
#include "app/model/VNLModelData.h"

namespace vnl::app {

std::optional<std::string> VNLTimecodeDisplayEmulationAction::actionDescriptor() const {
    const VNLControl* display = owningControl();
    const VNLModelData* model =
        display && display->owner() ? display->owner() : VNLModelData::defaultModelData();
    const VNLKeyset* keyset = model ? model->selectedKeyset() : nullptr;
    const std::uint64_t mode = keyset ? keyset->emulationMode() : 0;
    // No model, no selected keyset and mode 0 all read as not active.
    if (mode == 0)
        return "Emulation Mode Not Active";
    // Mode 1 is A; any other nonzero mode, e.g. 2 or 7, is B.
    return mode == 1 ? "Emulation: Mode A Timecode Display" : "Emulation: Mode B Timecode Display";
}

}  // namespace vnl::app
