/*
 * Shows on an LCD button whether it sends native MIDI or emulates. The mode is read from and
 * written to the archive under VNL_Key_Mode. In emulate mode the text names mode A or B, taken
 * from the keyset that owns the control.
 */
#include "app/model/TesselButtonDisplayMidiEmulationAction.h"

#include "app/model/VNLArchiveKeys.h"
#include "app/model/VNLArchiveReader.h"
#include "app/model/VNLArchiveValues.h"
#include "app/model/VNLControl.h"
#include "app/model/VNLKeyset.h"

namespace vnl::app {

TesselButtonDisplayMidiEmulationAction::TesselButtonDisplayMidiEmulationAction(
    const VNLArchiveReader& archive, VNLControl* control)
    : VNLDisplayAction(archive, control),
      mode_(archive.uint32(VNL_Key_Mode, VNLArchiveReader::Need::Required).value_or(0)) {}

std::string TesselButtonDisplayMidiEmulationAction::modeLetter() const {
    const VNLControl* display = owningControl();
    const VNLKeyset* keyset = display ? display->keyset() : nullptr;
    // Without an owning control or keyset, the letter falls back to "B".
    return keyset && keyset->emulationMode() == 1 ? "A" : "B";
}

std::optional<std::string> TesselButtonDisplayMidiEmulationAction::text() const {
    if (mode_ == kNativeMIDI)
        return "Native\nMIDI";
    if (mode_ == kEmulate)
        return "Emulate\nMode " + modeLetter();
    return "????";
}

std::optional<std::string> TesselButtonDisplayMidiEmulationAction::actionDescriptor() const {
    if (mode_ == kNativeMIDI)
        return "Native\nMIDI";
    // Unlike text(), the descriptor stays on one line, for example "Emulate Mode A Display".
    if (mode_ == kEmulate)
        return "Emulate Mode " + modeLetter() + " Display";
    return "????";
}

void TesselButtonDisplayMidiEmulationAction::writeTo(plist::Dict& dict) const {
    VNLDisplayAction::writeTo(dict);
    // The base class writes its keys first, then the mode is added to the same dictionary.
    put(dict, VNL_Key_Mode, plist::Value(mode_));
}

}  // namespace vnl::app
