/*
 * Keeps one keystroke list per direction of a control. The directions' names, description order
 * and empty-as-none flag come from the caller at construction. sequences_ is sized to one slot per
 * name there, and no method here resizes it. The archive constructor fills the slots from a stored
 * array of arrays. writeTo stores every slot back in index order, and actionDescriptor walks the
 * slots in descriptionOrder.
 */
#include "app/model/VNLMultipleKeySequenceAction.h"

#include "app/model/KeystrokeText.h"
#include "app/model/VNLArchiveKeys.h"
#include "app/model/VNLArchiveReader.h"
#include "app/model/VNLArchiveValues.h"

namespace vnl::app {

VNLMultipleKeySequenceAction::VNLMultipleKeySequenceAction(VNLControl* control, std::uint64_t delay,
                                                           bool repeat,
                                                           const Directions& directions)
    : VNLKeySequenceAction(control, delay, repeat),
      directions_(directions),
      sequences_(directions.names.size()) {}

// With 4 directions and 2 stored arrays, slots 2 and 3 stay empty. Extra stored arrays are dropped
// with a note, and a non-array entry leaves its slot empty with a note.
VNLMultipleKeySequenceAction::VNLMultipleKeySequenceAction(const VNLArchiveReader& archive,
                                                           VNLControl* control,
                                                           const Directions& directions)
    : VNLKeySequenceAction(archive, control),
      directions_(directions),
      sequences_(directions.names.size()) {
    const plist::Array* stored =
        archive.array(VNL_Key_MultiSequence, VNLArchiveReader::Need::Required);
    if (!stored)
        return;
    if (stored->size() > sequences_.size()) {
        archive.note("key sequences beyond the control's directions are ignored");
    }
    for (std::size_t direction = 0; direction < sequences_.size() && direction < stored->size();
         ++direction) {
        if (const plist::Array* keys = (*stored)[direction].array()) {
            sequences_[direction] = unarchiveKeySequence(*keys);
        } else {
            archive.note("a direction's key sequence that is not an array reads as empty");
        }
    }
}

// A direction past the names reads as "none".
std::string_view VNLMultipleKeySequenceAction::descriptorForAxis(std::size_t direction) const {
    return direction < directions_.names.size() ? directions_.names[direction] : "none";
}

// Gives nullptr outside the slots so callers can probe any direction.
const VNLKeystrokeList* VNLMultipleKeySequenceAction::sequenceForDirection(
    std::size_t direction) const {
    return direction < sequences_.size() ? &sequences_[direction] : nullptr;
}

VNLKeystrokeList* VNLMultipleKeySequenceAction::sequenceForDirection(std::size_t direction) {
    return direction < sequences_.size() ? &sequences_[direction] : nullptr;
}

void VNLMultipleKeySequenceAction::setSequence(const VNLKeystrokeList& sequence,
                                               std::size_t direction) {
    // A direction out of range is ignored silently. Passing a slot's own list back is a no-op,
    // which avoids assigning the list to itself.
    if (direction >= sequences_.size() || &sequences_[direction] == &sequence)
        return;
    sequences_[direction] = sequence;
}

std::optional<std::string> VNLMultipleKeySequenceAction::actionDescriptor() const {
    std::string text = descriptionLabel();
    // descriptionOrder indexes sequences_ without a range check, so every entry must be below the
    // number of names. For example, with names "Left" and "Right", empty lists and
    // describesEmptyAsNone set, the label is followed by " Left - none  Right - none ".
    for (std::size_t direction : directions_.descriptionOrder) {
        text += " ";
        text += descriptorForAxis(direction);
        text += " - ";
        const VNLKeystrokeList& keys = sequences_[direction];
        // Without the flag an empty list adds nothing after " - ".
        if (keys.empty() && directions_.describesEmptyAsNone)
            text += "none ";
        for (const VNLKeystrokeElement& key : keys) {
            text += KeystrokeText::describe(key);
            text += ' ';
        }
    }
    return text;
}

void VNLMultipleKeySequenceAction::writeTo(plist::Dict& dict) const {
    VNLKeySequenceAction::writeTo(dict);
    // Every slot is written, empty ones included, so the archive constructor matches entries to
    // directions by index on reading.
    plist::Array all;
    all.reserve(sequences_.size());
    for (const VNLKeystrokeList& keys : sequences_)
        all.emplace_back(archiveKeySequence(keys));
    put(dict, VNL_Key_MultiSequence, std::move(all));
}

}  // namespace vnl::app
