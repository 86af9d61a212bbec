/*
 * Gives buttons in the four layer-selector modes the job of choosing the keyset's layer, and
 * leaves other modes to the base. A selector registers with the keyset found at construction and
 * unregisters from that same stored keyset when it is destroyed. DisplayForCurrentLayer lights the
 * selector that matches the layer it is given.
 */
#include "VNL_MIDI_Drivers/actions/special/VNL_DriverButtonSpecialAction.h"

#include "VNL_MIDI_Drivers/model/controls/VNL_DriverControl.h"
#include "VNL_MIDI_Drivers/model/keysets/VNL_DriverKeyset.h"
#include "VNL_MIDI_Drivers/model/keysets/VNL_DriverLayer.h"

VNL_DriverButtonSpecialAction::VNL_DriverButtonSpecialAction(const vnl::plist::Dict& dictionary,
                                                             VNL_DriverControl* owningControl)
    : VNL_DriverSpecialAction(dictionary, owningControl), selectorKeyset_(Keyset()) {
    if (selectorKeyset_ && IsLayerSelector()) {
        selectorKeyset_->AddLayerSelector(this);
    }
}

VNL_DriverButtonSpecialAction::~VNL_DriverButtonSpecialAction() {
    if (selectorKeyset_) {
        selectorKeyset_->RemoveLayerSelector(this);
    }
}

bool VNL_DriverButtonSpecialAction::IsLayerSelector() const {
    return Mode() >= kLayer1SelectorMode && Mode() <= kLayer4SelectorMode;
}

// Layer 1 Selector gives 0, up to Layer 4 Selector giving 3; the value only means something while
// IsLayerSelector holds.
std::uint32_t VNL_DriverButtonSpecialAction::SelectedLayer() const {
    return static_cast<std::uint32_t>(Mode() - kLayer1SelectorMode);
}

// Selecting a layer is not reported as handled: the press still counts as
// the control's own.
bool VNL_DriverButtonSpecialAction::ExecuteMode(ControlAxis axis, std::int32_t value,
                                                VNL_MIDIMessage* message) {
    if (!IsLayerSelector()) {
        return VNL_DriverSpecialAction::ExecuteMode(axis, value, message);
    }
    // Only the press selects a layer; the release, value 0, changes nothing.
    if (value != 0 && selectorKeyset_) {
        selectorKeyset_->SetSelectedLayerIndex(SelectedLayer());
    }
    return false;
}

void VNL_DriverButtonSpecialAction::DisplayForCurrentLayer(std::uint32_t layer) {
    // A control on any layer other than the keyset's selected one keeps its display, so only the
    // selectors on the shown layer change.
    if (!owningControl_ || !selectorKeyset_ || !owningControl_->Layer() ||
        owningControl_->Layer()->LayerIndex() != selectorKeyset_->SelectedLayerIndex()) {
        return;
    }
    owningControl_->SetValueAndDisplay(ControlAxis::First, SelectedLayer() == layer ? 1 : 0);
}
