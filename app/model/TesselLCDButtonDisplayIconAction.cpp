/*
 * Reads and writes the action's icon index. The archive constructor asks for VNL_Key_IconIndex as
 * required and falls back to 0 when it is absent, and writeTo stores it after the base display
 * action's keys.
 */
#include "app/model/TesselLCDButtonDisplayIconAction.h"

#include "app/model/VNLArchiveKeys.h"
#include "app/model/VNLArchiveReader.h"
#include "app/model/VNLArchiveValues.h"

namespace vnl::app {

TesselLCDButtonDisplayIconAction::TesselLCDButtonDisplayIconAction(const VNLArchiveReader& archive,
                                                                   VNLControl* control)
    : VNLDisplayAction(archive, control),
      romIcon_(archive.int32(VNL_Key_IconIndex, VNLArchiveReader::Need::Required).value_or(0)) {}

void TesselLCDButtonDisplayIconAction::writeTo(plist::Dict& dict) const {
    VNLDisplayAction::writeTo(dict);
    put(dict, VNL_Key_IconIndex, plist::Value(romIcon_));
}

}  // namespace vnl::app
