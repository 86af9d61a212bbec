#include "VNL_MIDI_Drivers/actions/VNL_DriverAction.h"

#include "VNL_MIDI_Drivers/core/base/context/VNL_NeedsTermination.h"
#include "VNL_MIDI_Drivers/model/responders/VNL_Driver_MIDIResponder.h"

VNL_DriverAction::VNL_DriverAction(const vnl::plist::Dict&, VNL_DriverControl* owningControl)
    : owningControl_(owningControl) {}

VNL_DriverAction::~VNL_DriverAction() = default;

void VNL_DriverAction::Execute(ControlAxis, std::int32_t value, VNL_MIDIMessage*) {
    lastValue_ = value;
}

void VNL_DriverAction::SetOwningControl(VNL_DriverControl* control) {
    owningControl_ = control;
}

void VNL_DriverAction::Activate() {}

void VNL_DriverAction::Deactivate() {}

// Every action ends here, so that one place can undo what actions register
// beyond their own lifetime: whatever the action holds on the desktop (keys,
// modifiers, the button of a drag) is let go while the action is still whole,
// as its control's release would, since no release will reach it once it is
// gone; and a responder leaves its keyset's unmapper.
void VNL_DriverAction::DeleteAction(std::unique_ptr<VNL_DriverAction> action) {
    if (auto* holder = dynamic_cast<VNL_NeedsTermination*>(action.get());
        holder && holder->NeedsTermination()) {
        holder->PerformTermination();
    }
    if (auto* responder = dynamic_cast<VNL_Driver_MIDIResponder*>(action.get())) {
        responder->SetRespondsToMIDI(false);
    }
    action.reset();
}
