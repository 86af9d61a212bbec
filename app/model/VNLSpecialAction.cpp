/*
 * Reads, names and writes the mode number of a special action.
 */
#include "app/model/VNLSpecialAction.h"

#include "app/model/VNLArchiveKeys.h"
#include "app/model/VNLArchiveReader.h"
#include "app/model/VNLArchiveValues.h"
#include "app/model/VNLLayoutService.h"

namespace vnl::app {

// A missing or mistyped mode reads as 0.
VNLSpecialAction::VNLSpecialAction(const VNLArchiveReader& archive, VNLControl* control)
    : VNLAction(archive, control),
      mode_(archive.int64(VNL_Key_SpecialMode, VNLArchiveReader::Need::Required).value_or(0)) {}

std::optional<std::string> VNLSpecialAction::actionDescriptor() const {
    const VNL_Constant_Server& layout = layoutService();
    auto name = layout.specialModeDescriptor(mode_);
    // An unnamed mode falls back to the name of mode 0, and only if that has no name either to
    // "Undefined"; e.g. an unknown mode 99 shows mode 0's name.
    return std::string(name ? *name : layout.specialModeDescriptor(0).value_or("Undefined"));
}

void VNLSpecialAction::writeTo(plist::Dict& dict) const {
    // The base entries are written first, then the mode under its own key.
    VNLAction::writeTo(dict);
    put(dict, VNL_Key_SpecialMode, plist::Value(mode_));
}

}  // namespace vnl::app
