/*
 * Gives the stand-alone 24-channel unit's LCD button the owning button's own colours as its
 * feedback. The chosen colour is passed to the base UnmappedMessage as the value, and the base
 * builds the unit's message from it.
 */
#include "VNL_MIDI_Drivers/actions/emulation/Tessel_DriverTesselKyLCDButtonEmulationAction.h"

#include "VNL_MIDI_Drivers/model/controls/VNL_Driver_MultiColorButtonControl.h"
#include "VNL_MIDI_Drivers/services/ConnectedUnit.h"

std::uint32_t Tessel_DriverTesselKyLCDButtonEmulationAction::UnmappedMessage(
    std::int32_t value, std::span<std::uint8_t> buffer) {
    const ConnectedUnit* unit = Unit();
    auto* button = dynamic_cast<VNL_Driver_MultiColorButtonControl*>(owningControl_);
    if (!unit || !unit->StandaloneKy() || !button) {
        return 0;
    }
    // Any value other than 0 picks the on colour, for example 127 from a lit host port; 0 picks
    // the off colour.
    const auto colour =
        static_cast<std::int32_t>(value != 0 ? button->GetOnColor() : button->GetOffColor());
    return VNL_DriverEmulationAction::UnmappedMessage(colour, buffer);
}
