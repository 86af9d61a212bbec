/*
 * Adds a button group to the multi-color button. The group is read from the archive, copied from
 * another button of this class and written after the base keys. The selection flag is neither
 * archived nor copied.
 */
#include "app/model/VNLLanternLCDButtonControl.h"

#include "app/model/VNLArchiveKeys.h"
#include "app/model/VNLArchiveReader.h"
#include "app/model/VNLArchiveValues.h"

namespace vnl::app {

// A button made in code starts in group -1; only an archived button falls back to 0.
VNLLanternLCDButtonControl::VNLLanternLCDButtonControl(const VNLArchiveReader& archive,
                                                       const VNLControlPlace& place)
    : VNLMultiColorButtonControl(archive, place),
      buttonGroup_(
          archive.int64(VNL_Key_LanternButtonGroup, VNLArchiveReader::Need::Required).value_or(0)) {
}

bool VNLLanternLCDButtonControl::copyFromWithoutEmulation(const VNLControl& other) {
    if (!VNLMultiColorButtonControl::copyFromWithoutEmulation(other))
        return false;
    // When the base copy fails, or the other control is of another class, the group is left as it
    // is.
    if (const auto* button = dynamic_cast<const VNLLanternLCDButtonControl*>(&other)) {
        buttonGroup_ = button->buttonGroup_;
    }
    return true;
}

void VNLLanternLCDButtonControl::writeTo(plist::Dict& dict) const {
    VNLMultiColorButtonControl::writeTo(dict);
    put(dict, VNL_Key_LanternButtonGroup, plist::Value(buttonGroup_));
}

}  // namespace vnl::app
