/*
 * Builds the per-direction sequences once, at construction, and hands them to the key-sequence
 * engine through SequenceForAxis; the subclass maps each event to a direction index.
 */
#include "VNL_MIDI_Drivers/actions/keys/VNL_DriverMultipleKeySequenceAction.h"

#include "VNLCommon/VNL_KeyStrings.h"

VNL_DriverMultipleKeySequenceAction::VNL_DriverMultipleKeySequenceAction(
    const vnl::plist::Dict& dictionary, VNL_DriverControl* owningControl)
    : VNL_DriverKeySequenceAction(dictionary, owningControl) {
    CreateKeySequencesFromArchive(dictionary.array(vnl::common::VNL_Key_MultiSequence));
}

void VNL_DriverMultipleKeySequenceAction::CreateKeySequencesFromArchive(
    const vnl::plist::Array* directions) {
    if (!directions) {
        return;
    }
    for (std::size_t i = 0; i < directions->size() && i < kMaxDirections; ++i) {
        // A direction whose entry is not an array still gets a sequence, an empty one, which
        // Execute then ignores.
        sequences_[i] = UnarchiveKeySequence((*directions)[i].array());
    }
}

const VNL_DriverKeySequenceAction::KeySequence*
VNL_DriverMultipleKeySequenceAction::SequenceForAxis(ControlAxis axis, std::int32_t value) {
    const std::uint32_t direction = AxisAndValueToDirectionIndex(axis, value);
    // The index must fall inside both the subclass's count and the four stored slots, and that
    // slot must have an entry.
    if (direction >= NumberOfDirections() || direction >= kMaxDirections ||
        !sequences_[direction]) {
        return nullptr;
    }
    return &*sequences_[direction];
}
