/*
 * Holds one key sequence read from the dictionary's sequence array and hands it out for every axis
 * and value.
 */
#include "VNL_MIDI_Drivers/actions/keys/VNL_DriverButtonKeySequenceAction.h"

#include "VNLCommon/VNL_KeyStrings.h"

VNL_DriverButtonKeySequenceAction::VNL_DriverButtonKeySequenceAction(
    const vnl::plist::Dict& dictionary, VNL_DriverControl* owningControl)
    : VNL_DriverKeySequenceAction(dictionary, owningControl),
      sequence_(UnarchiveKeySequence(dictionary.array(vnl::common::VNL_Key_Sequence))) {}

const VNL_DriverKeySequenceAction::KeySequence* VNL_DriverButtonKeySequenceAction::SequenceForAxis(
    ControlAxis, std::int32_t) {
    // Points at the member, so the pointer lasts as long as this action.
    return &sequence_;
}

std::uint16_t VNL_DriverButtonKeySequenceAction::GetFirstKeyCode() const {
    return sequence_.empty() ? 0 : sequence_.front().KeyCode();
}
