/*
 * Reads, describes and writes the key sequence a button types; the sequence is archived under its
 * own key after the base key-sequence fields.
 */
#include "app/model/VNLButtonKeySequenceAction.h"

#include "app/model/KeystrokeText.h"
#include "app/model/VNLArchiveKeys.h"
#include "app/model/VNLArchiveReader.h"
#include "app/model/VNLArchiveValues.h"

namespace vnl::app {

VNLButtonKeySequenceAction::VNLButtonKeySequenceAction(const VNLArchiveReader& archive,
                                                       VNLControl* control)
    : VNLKeySequenceAction(archive, control) {
    // A missing sequence array leaves the sequence empty.
    if (const plist::Array* keys =
            archive.array(VNL_Key_Sequence, VNLArchiveReader::Need::Required)) {
        sequence_ = unarchiveKeySequence(*keys);
    }
}

std::optional<std::string> VNLButtonKeySequenceAction::actionDescriptor() const {
    std::string text = descriptionLabel();
    // Each keystroke's text is followed by one blank, so a non-empty result ends in a blank and an
    // empty sequence gives just the label.
    for (const VNLKeystrokeElement& key : sequence_) {
        text += KeystrokeText::describe(key);
        text += ' ';
    }
    return text;
}

void VNLButtonKeySequenceAction::writeTo(plist::Dict& dict) const {
    VNLKeySequenceAction::writeTo(dict);
    put(dict, VNL_Key_Sequence, archiveKeySequence(sequence_));
}

}  // namespace vnl::app
