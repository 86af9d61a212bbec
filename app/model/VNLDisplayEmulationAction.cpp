/*
 * Maps a numeric display source to the label this action shows and describes itself by. Both
 * constructors route the source through setDisplaySource, and writeTo adds the source after the
 * base LCD display action's keys.
 */
#include "app/model/VNLDisplayEmulationAction.h"

#include "app/model/VNLArchiveKeys.h"
#include "app/model/VNLArchiveReader.h"
#include "app/model/VNLArchiveValues.h"

namespace vnl::app {

VNLDisplayEmulationAction::VNLDisplayEmulationAction(VNLControl* control, std::int64_t source)
    : VNLLCDDisplayAction(control) {
    setDisplaySource(source);
}

VNLDisplayEmulationAction::VNLDisplayEmulationAction(const VNLArchiveReader& archive,
                                                     VNLControl* control)
    : VNLLCDDisplayAction(archive, control) {
    // A stored action without the source key falls back to 0, the first LCD line.
    setDisplaySource(
        archive.int32(VNL_Key_DisplaySource, VNLArchiveReader::Need::Required).value_or(0));
}

void VNLDisplayEmulationAction::setDisplaySource(std::int64_t source) {
    // The label check lets the first call set a label even when the source equals the initial 0.
    if (source == displaySource_ && text_)
        return;
    displaySource_ = source;
    switch (source) {
        case kLine1:
            text_ = "LCD Line 1";
            break;
        case kLine2:
            text_ = "LCD Line 2";
            break;
        case kPotValues:
            text_ = "Pot Values";
            break;
        // Any other number is stored as the source, but the previous label, possibly none, stays.
        default:
            break;
    }
}

std::optional<std::string> VNLDisplayEmulationAction::actionDescriptor() const {
    // Source 2 gives "Emulation- Pot Values"; with no label the result is "Emulation- ".
    return "Emulation- " + text_.value_or("");
}

void VNLDisplayEmulationAction::writeTo(plist::Dict& dict) const {
    VNLLCDDisplayAction::writeTo(dict);
    put(dict, VNL_Key_DisplaySource, plist::Value(displaySource_));
}

}  // namespace vnl::app
