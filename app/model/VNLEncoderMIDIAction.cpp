/*
 * Adds the fader resolution to the MIDI action's archive form.
 */
#include "app/model/VNLEncoderMIDIAction.h"

#include "app/model/VNLArchiveKeys.h"
#include "app/model/VNLArchiveReader.h"
#include "app/model/VNLArchiveValues.h"

namespace vnl::app {

VNLEncoderMIDIAction::VNLEncoderMIDIAction(const VNLArchiveReader& archive, VNLControl* control)
    : VNLMIDIAction(archive, control),
      faderResolution_(
          archive.uint32(VNL_Key_FaderResolution, VNLArchiveReader::Need::Required).value_or(0)) {}

void VNLEncoderMIDIAction::writeTo(plist::Dict& dict) const {
    VNLMIDIAction::writeTo(dict);
    put(dict, VNL_Key_FaderResolution, plist::Value(faderResolution_));
}

}  // namespace vnl::app
