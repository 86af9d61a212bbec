#include "VNL_MIDI_Drivers/actions/VNL_DriverAction.h"

VNL_DriverAction::VNL_DriverAction(const vnl::plist::Dict&, VNL_DriverControl* owningControl)
    : owningControl_(owningControl) {}

VNL_DriverAction::~VNL_DriverAction() = default;

void VNL_DriverAction::Execute(std::uint32_t, std::int32_t value, VNL_MIDIMessage*) {
    lastValue_ = value;
}

void VNL_DriverAction::SetOwningControl(VNL_DriverControl* control) {
    owningControl_ = control;
}

void VNL_DriverAction::Activate() {}

void VNL_DriverAction::Deactivate() {}

// Every action ends here, so that one place can undo what actions register
// beyond their own lifetime.
void VNL_DriverAction::DeleteAction(std::unique_ptr<VNL_DriverAction> action) {
    action.reset();
}
