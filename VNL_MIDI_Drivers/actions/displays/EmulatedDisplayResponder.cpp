/*
 * Supplies the steps its emulated displays share: the status pattern the responder is found by,
 * moving to a new control, taking the keyset's mode, testing host messages and reading the unit's
 * mode. FollowKeysetMode sets the device byte that IsHostCommand compares against, so a host
 * message is recognised only after the mode has been taken. Outside modes A and B it stores 0 and
 * stops responding.
 */
#include "VNL_MIDI_Drivers/actions/displays/EmulatedDisplayResponder.h"

#include "VNL_MIDI_Drivers/core/base/context/DriverContext.h"
#include "VNL_MIDI_Drivers/core/base/protocol/MIDIBytes.h"
#include "VNL_MIDI_Drivers/core/base/protocol/VNL_DriverEmulationConstants.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverControl.h"
#include "VNL_MIDI_Drivers/model/keysets/VNL_DriverKeyset.h"
#include "VNL_MIDI_Drivers/model/keysets/VNL_DriverLayer.h"
#include "VNL_MIDI_Drivers/services/ConnectedUnit.h"

std::uint32_t EmulatedDisplayResponder::StatusBytes(std::span<std::uint8_t> buffer) {
    if (buffer.empty()) {
        return 0;
    }
    // Only the system-exclusive start byte is given, so the match is on that byte alone and
    // UnmapMessage sorts the messages; an empty buffer gives no pattern.
    buffer[0] = kSysExStart;
    return 1;
}

bool EmulatedDisplayResponder::Attach(VNL_DriverControl* control) {
    if (control == attached_) {
        return false;
    }
    attached_ = control;
    SetControl(control);
    return true;
}

bool EmulatedDisplayResponder::FollowKeysetMode() {
    const VNL_DriverKeyset* keyset = OwningKeyset();
    const auto device =
        keyset ? VNL_DriverEmulationConstants::DeviceByteOfMode(keyset->EmulationMode())
               : std::nullopt;
    deviceByte_ = device.value_or(0);
    SetRespondsToMIDI(device.has_value());
    return device.has_value();
}

bool EmulatedDisplayResponder::IsHostCommand(std::span<const std::uint8_t> message,
                                             std::uint8_t command) const {
    return VNL_DriverEmulationConstants::IsCommand(message, deviceByte_, command);
}

bool EmulatedDisplayResponder::OnSelectedLayer() const {
    VNL_DriverControl* control = Control();
    VNL_DriverLayer* layer = control ? control->Layer() : nullptr;
    const VNL_DriverKeyset* keyset = OwningKeyset();
    return layer && keyset && layer->LayerIndex() == keyset->SelectedLayerIndex();
}

StandaloneMode EmulatedDisplayResponder::UnitMode() const {
    const DriverContext* context = Control() ? Control()->Context() : nullptr;
    return context ? context->Unit().Mode() : StandaloneMode::None;
}
