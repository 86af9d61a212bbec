/*
 * Implements the delay and repeat settings shared by key-typing actions. It also provides static
 * helpers that edit, archive and unarchive a keystroke list the caller owns. Subclasses start
 * their descriptions with descriptionLabel and pass their own lists to the helpers. The helpers
 * clamp an index rather than reject it.
 */
#include "app/model/VNLKeySequenceAction.h"

#include <algorithm>

#include "app/model/VNLArchiveKeys.h"
#include "app/model/VNLArchiveReader.h"
#include "app/model/VNLArchiveValues.h"
#include "platform/log/Log.h"

namespace vnl::app {

using Need = VNLArchiveReader::Need;

VNLKeySequenceAction::VNLKeySequenceAction(VNLControl* control, std::uint64_t delay, bool repeat)
    : VNLAction(control), repeat_(repeat), delay_(static_cast<float>(delay)) {}

VNLKeySequenceAction::VNLKeySequenceAction(const VNLArchiveReader& archive, VNLControl* control)
    : VNLAction(archive, control) {
    // Missing keys give a delay of 0 and no repeat.
    delay_ = static_cast<float>(archive.real(VNL_Key_Delay, Need::Required).value_or(0.0));
    repeat_ = archive.flag(VNL_Key_Repeat, Need::Required).value_or(false);
}

void VNLKeySequenceAction::writeTo(plist::Dict& dict) const {
    VNLAction::writeTo(dict);
    put(dict, VNL_Key_Delay, plist::Value(static_cast<double>(delay_)));
    // The repeat flag is written as the integer 1 or 0, not as a boolean value.
    put(dict, VNL_Key_Repeat, plist::Value(std::int64_t{repeat_ ? 1 : 0}));
}

std::string VNLKeySequenceAction::descriptionLabel() {
    return "Key Sequence: ";
}

std::size_t VNLKeySequenceAction::countForSequence(const VNLKeystrokeList& sequence) {
    return sequence.size();
}

void VNLKeySequenceAction::addKeystrokeElement(const VNLKeystrokeElement* element,
                                               VNLKeystrokeList& sequence) {
    // A null element adds nothing.
    if (element)
        sequence.push_back(*element);
}

void VNLKeySequenceAction::addKeystroke(std::optional<std::string> character, std::int64_t keyCode,
                                        std::uint64_t modifiers, VNLKeystrokeList& sequence) {
    sequence.emplace_back(std::move(character), keyCode, modifiers);
}

void VNLKeySequenceAction::setKeystroke(std::optional<std::string> character, std::int64_t keyCode,
                                        std::uint64_t modifiers, std::size_t index,
                                        VNLKeystrokeList& sequence) {
    // On an empty list nothing is replaced or appended.
    if (sequence.empty())
        return;
    // An index past the end replaces the last keystroke: with 3 keystrokes, index 7 writes
    // position 2.
    sequence[std::min(index, sequence.size() - 1)] =
        VNLKeystrokeElement(std::move(character), keyCode, modifiers);
}

void VNLKeySequenceAction::removeKeystrokeAtIndex(std::size_t index, VNLKeystrokeList& sequence) {
    if (sequence.empty())
        return;
    // The same clamping applies here: index 5 in a list of 2 keystrokes removes the second one.
    sequence.erase(sequence.begin() +
                   static_cast<std::ptrdiff_t>(std::min(index, sequence.size() - 1)));
}

const VNLKeystrokeElement* VNLKeySequenceAction::keystrokeAtIndex(
    std::size_t index, const VNLKeystrokeList& sequence) {
    if (sequence.empty())
        return nullptr;
    // The pointer refers into the caller's list, not to a copy.
    return &sequence[std::min(index, sequence.size() - 1)];
}

plist::Array VNLKeySequenceAction::archiveKeySequence(const VNLKeystrokeList& sequence) {
    plist::Array array;
    array.reserve(sequence.size());
    for (const VNLKeystrokeElement& element : sequence) {
        plist::Dict dict;
        element.writeTo(dict);
        array.emplace_back(std::move(dict));
    }
    return array;
}

VNLKeystrokeList VNLKeySequenceAction::unarchiveKeySequence(const plist::Array& array) {
    VNLKeystrokeList sequence;
    for (const plist::Value& entry : array) {
        if (const plist::Dict* dict = entry.dict()) {
            // Each dictionary is read, with the context name "keystroke", into a new element, so
            // the order follows the array.
            sequence.emplace_back(VNLArchiveReader(*dict, "keystroke"));
        } else {
            VNL_LOG_LIMITED(
                LOG_INFO,
                "keyset archive: a key sequence entry that is not a dictionary is skipped");
        }
    }
    return sequence;
}

}  // namespace vnl::app
