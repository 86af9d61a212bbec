/*
 * Reads and writes a custom display text after the LCD display action's keys, and describes the
 * action by that text in quotes.
 */
#include "app/model/VNLDisplayTextAction.h"

#include "app/model/VNLArchiveKeys.h"
#include "app/model/VNLArchiveReader.h"
#include "app/model/VNLArchiveValues.h"

namespace vnl::app {

VNLDisplayTextAction::VNLDisplayTextAction(const VNLArchiveReader& archive, VNLControl* control)
    : VNLLCDDisplayAction(archive, control), text_(archive.string(VNL_Key_Display_Text)) {}

std::optional<std::string> VNLDisplayTextAction::actionDescriptor() const {
    return "Custom Text \"" + text_.value_or("") + "\"";
}

void VNLDisplayTextAction::writeTo(plist::Dict& dict) const {
    VNLLCDDisplayAction::writeTo(dict);
    if (text_)
        put(dict, VNL_Key_Display_Text, *text_);
}

}  // namespace vnl::app
