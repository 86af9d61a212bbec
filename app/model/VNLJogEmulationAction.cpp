/*
 * Stores the jog speed after the emulation keys.
 */
#include "app/model/VNLJogEmulationAction.h"

#include "app/model/VNLArchiveKeys.h"
#include "app/model/VNLArchiveReader.h"
#include "app/model/VNLArchiveValues.h"

namespace vnl::app {

VNLJogEmulationAction::VNLJogEmulationAction(const VNLArchiveReader& archive, VNLControl* control)
    : VNLEmulationAction(archive, control),
      jogSpeed_(archive.uint32(VNL_Key_JogSpeed, VNLArchiveReader::Need::Required).value_or(1)) {}

void VNLJogEmulationAction::writeTo(plist::Dict& dict) const {
    VNLEmulationAction::writeTo(dict);
    put(dict, VNL_Key_JogSpeed, plist::Value(jogSpeed_));
}

}  // namespace vnl::app
