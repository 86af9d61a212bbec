/*
 * Holds which control of the emulated surface a control plays. It is built either from one entry
 * of a layer's emulation table or from the archive, and it writes the four values back under their
 * own keys. Subclasses build their descriptions from describeByNumber once they know the group's
 * name.
 */
#include "app/model/VNLEmulationAction.h"

#include "app/model/VNLArchiveKeys.h"
#include "app/model/VNLArchiveReader.h"
#include "app/model/VNLArchiveValues.h"

namespace vnl::app {

using Need = VNLArchiveReader::Need;

VNLEmulationAction::VNLEmulationAction(VNLControl* control, const VNLEmulatedControl& emulated)
    : VNLAction(control),
      displayControlAsName_(emulated.namedControl),
      onlyControlInGroup_(emulated.onlyControlInGroup),
      emulatedGroup_(emulated.group),
      emulatedControl_(emulated.control) {}

// A stored action missing any of the four keys gets false or 0 for that value.
VNLEmulationAction::VNLEmulationAction(const VNLArchiveReader& archive, VNLControl* control)
    : VNLAction(archive, control),
      displayControlAsName_(
          archive.flag(VNL_Key_EmulatedNamedControl, Need::Required).value_or(false)),
      onlyControlInGroup_(
          archive.flag(VNL_Key_EmulatedOnlyControl, Need::Required).value_or(false)),
      emulatedGroup_(archive.int32(VNL_Key_EmulatedGroupIndex, Need::Required).value_or(0)),
      emulatedControl_(archive.int32(VNL_Key_EmulatedControlIndex, Need::Required).value_or(0)) {}

std::string VNLEmulationAction::describeByNumber(std::string_view groupName) const {
    std::string text = "Emulation- " + std::string(groupName);
    if (!onlyControlInGroup_)
        text += ": " + std::to_string(emulatedControl_ + 1);
    return text;
}

void VNLEmulationAction::writeTo(plist::Dict& dict) const {
    // The base action's keys go first, and these four follow them.
    VNLAction::writeTo(dict);
    put(dict, VNL_Key_EmulatedGroupIndex, plist::Value(emulatedGroup_));
    put(dict, VNL_Key_EmulatedControlIndex, plist::Value(emulatedControl_));
    put(dict, VNL_Key_EmulatedNamedControl, plist::Value(displayControlAsName_));
    put(dict, VNL_Key_EmulatedOnlyControl, plist::Value(onlyControlInGroup_));
}

}  // namespace vnl::app
