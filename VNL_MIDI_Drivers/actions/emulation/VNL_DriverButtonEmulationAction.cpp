/*
 * Keeps one identification byte: a note number in modes A and B, a HUI port in mode C. It is
 * derived from the emulated group and index, at construction and again on each mode change. A
 * press reaches the host through the base Execute, which calls GetInputMessage. Host answers come
 * in through UnmapMessage: mode C is handled here, with the zone select remembered in hostZone_,
 * and other modes go to VNL_Driver_MIDIResponder. A mode change also forgets the selected zone and
 * the host's last light value.
 */
#include "VNL_MIDI_Drivers/actions/emulation/VNL_DriverButtonEmulationAction.h"

#include "VNL_MIDI_Drivers/core/base/protocol/VNL_DriverEmulationConstants.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverControl.h"
#include "VNL_MIDI_Drivers/model/keysets/VNL_DriverKeyset.h"
#include "VNL_MIDI_Drivers/model/keysets/VNL_DriverLayer.h"

namespace {

using C = VNL_DriverEmulationConstants;

constexpr std::uint8_t kOn = 0x7F;
constexpr std::uint8_t kOff = 0x00;
// The control's value when the host lights its HUI port.
constexpr std::int32_t kLit = 127;
constexpr std::size_t kShortMessage = 3;
// A stored index past its emulated group wraps to a byte that may not be a
// note number; such a button names nothing the host knows.
constexpr std::uint8_t kLastNoteNumber = 0x7F;

bool IsModeC(std::int32_t mode) {
    return mode == static_cast<std::int32_t>(C::kEmulationModeC);
}

bool IsModeAOrB(std::int32_t mode) {
    return mode == static_cast<std::int32_t>(C::kEmulationModeA) ||
           mode == static_cast<std::int32_t>(C::kEmulationModeB);
}

}  // namespace

VNL_DriverButtonEmulationAction::VNL_DriverButtonEmulationAction(const vnl::plist::Dict& dictionary,
                                                                 VNL_DriverControl* owningControl)
    : VNL_DriverEmulationAction(dictionary, owningControl) {
    // Uses emulationMode_, which the base constructor has already read from the keyset.
    TakeIdentification();
}

void VNL_DriverButtonEmulationAction::TakeIdentification() {
    // Mode C maps the group and index to a HUI port byte; every other mode maps them to a note
    // number.
    identification_ = IsModeC(emulationMode_)
                          ? C::EmulationModeCButtonIdByte(EmulatedGroup(), EmulatedControlIndex())
                          : C::EmulationModeABButtonIdByte(EmulatedGroup(), EmulatedControlIndex());
}

void VNL_DriverButtonEmulationAction::EmulationModeChanged() {
    // The mode is taken before the identification is recomputed; the base call comes last, so the
    // responder is filed again once this action's state fits the new mode.
    emulationMode_ = KeysetEmulationMode();
    TakeIdentification();
    // A zone or light value received under the old mode means nothing under the new one.
    hostZone_ = -1;
    hostValue_.reset();
    VNL_DriverEmulationAction::EmulationModeChanged();
}

void VNL_DriverButtonEmulationAction::Execute(ControlAxis axis, std::int32_t value,
                                              VNL_MIDIMessage* message) {
    // The base sends the host message first. The toggle follows only for a value other than 0, so
    // a release toggles nothing.
    VNL_DriverEmulationAction::Execute(axis, value, message);
    const std::int32_t mode = KeysetEmulationMode();
    if (!IsModeC(mode) && value != 0 && identification_ == kSMPTEBeatsButton &&
        NamesEmulatedControl()) {
        if (VNL_DriverKeyset* keyset = owningControl_ ? owningControl_->Keyset() : nullptr) {
            keyset->ToggleEmulationSMPTEBeatMode();
        }
    }
}

std::uint32_t VNL_DriverButtonEmulationAction::GetInputMessage(ControlAxis, std::int32_t value,
                                                               std::span<std::uint8_t> buffer) {
    const std::int32_t mode = KeysetEmulationMode();
    if (IsModeC(mode)) {
        // A press adds the on bit: port 0x05 sends 0x45 when pressed and 0x05 when released.
        const auto port =
            static_cast<std::uint8_t>(value != 0 ? identification_ | kHUIPortOn : identification_);
        // Two flagged controller messages of four bytes each: the first selects the button zone,
        // the second switches the port. The buffer needs 8 bytes; Execute gives kMessageRoom.
        const std::array<std::uint8_t, 8> message{
            kControllerFlag, kController, kHUISurfaceZoneSelect, kHUIButtonZone,
            kControllerFlag, kController, kHUISurfacePort,       port};
        std::copy(message.begin(), message.end(), buffer.begin());
        return message.size();
    }
    // Any mode other than A, B or C gives 0.
    if (IsModeAOrB(mode) && identification_ <= kLastNoteNumber) {
        const std::array<std::uint8_t, 4> message{kNoteFlag, kNoteOn, identification_,
                                                  value != 0 ? kOn : kOff};
        std::copy(message.begin(), message.end(), buffer.begin());
        return message.size();
    }
    return 0;
}

std::uint32_t VNL_DriverButtonEmulationAction::StatusBytes(std::span<std::uint8_t> buffer) {
    if (buffer.empty()) {
        return 0;
    }
    // A controller status in mode C and a note-on in every other mode, matching the messages the
    // host answers with.
    buffer[0] = IsModeC(KeysetEmulationMode()) ? kController : kNoteOn;
    return 1;
}

std::uint32_t VNL_DriverButtonEmulationAction::MappedMessage(std::span<std::uint8_t> buffer) {
    if (!IsModeAOrB(KeysetEmulationMode()) || identification_ > kLastNoteNumber ||
        buffer.size() < kShortMessage) {
        return 0;
    }
    buffer[0] = kNoteOn;
    buffer[1] = identification_;
    buffer[2] = kCaptureByte;
    return kShortMessage;
}

std::uint32_t VNL_DriverButtonEmulationAction::UnmapMessage(std::span<const std::uint8_t> message,
                                                            std::span<std::uint8_t> out) {
    if (IsModeC(KeysetEmulationMode())) {
        // Only mode C needs the zone state kept here.
        return UnmapHUIMessage(message, out);
    }
    return VNL_Driver_MIDIResponder::UnmapMessage(message, out);
}

// The host lights a HUI port in two messages: a zone select, then the port
// with its on bit. The zone is remembered in between.
std::uint32_t VNL_DriverButtonEmulationAction::UnmapHUIMessage(
    std::span<const std::uint8_t> message, std::span<std::uint8_t> out) {
    // Only a three-byte controller message on channel 1 is looked at.
    if (message.size() != kShortMessage || message[0] != kController) {
        return 0;
    }
    if (message[1] == kHUIHostZoneSelect) {
        // A zone select only updates the state; it produces nothing for the unit.
        hostZone_ = message[2];
        return 0;
    }
    // The on bit is stripped before the comparison, so 0x45 and 0x05 both name port 0x05.
    const std::uint8_t port = message[2] & static_cast<std::uint8_t>(~kHUIPortOn);
    VNL_DriverLayer* layer = owningControl_ ? owningControl_->Layer() : nullptr;
    const VNL_DriverKeyset* keyset = OwningKeyset();
    // hostZone_ is not cleared after a port message, so later ports in the same zone need no new
    // select. Port 0 never matches, and nothing is taken while the owning layer is not the
    // keyset's selected layer.
    if (message[1] != kHUIHostPort || hostZone_ != kHUIButtonZone || port != identification_ ||
        identification_ == 0 || !layer || !keyset ||
        layer->LayerIndex() != keyset->SelectedLayerIndex()) {
        return 0;
    }
    // For example, B0 2C 45 after zone 0x0D, on port 0x05, gives 127; B0 2C 05 gives 0.
    const std::int32_t value = (message[2] & kHUIPortOn) != 0 ? kLit : 0;
    // The feedback is built first. The host value is then stored and the control's value set, and
    // the feedback's byte count is returned.
    const std::uint32_t written = UnmappedMessage(value, out);
    TookHostValue(value);
    owningControl_->SetValue(ControlAxis::First, value);
    return written;
}
