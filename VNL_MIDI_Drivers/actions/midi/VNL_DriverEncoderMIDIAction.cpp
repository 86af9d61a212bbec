/*
 * Extends the MIDI action for encoders and faders. In custom mode Execute coarsens values by the
 * stored resolution and drops repeats; in native mode it sends a channel-strip unit's own message.
 * Otherwise it hands on to the MIDI action. UnmapMessage, for messages coming back from the host,
 * passes a fader's channel volume through unchanged when IsFaderVolume accepts it, and leaves
 * every other control to the responder's default.
 */
#include "VNL_MIDI_Drivers/actions/midi/VNL_DriverEncoderMIDIAction.h"

#include <algorithm>

#include "VNLCommon/ControlGroups.h"
#include "VNLCommon/VNL_KeyStrings.h"
#include "VNL_MIDI_Drivers/core/base/protocol/StandaloneMode.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverControl.h"
#include "VNL_MIDI_Drivers/model/keysets/VNL_DriverKeyset.h"
#include "VNL_MIDI_Drivers/model/keysets/VNL_DriverLayer.h"
#include "VNL_MIDI_Drivers/services/ConnectedUnit.h"
#include "platform/plist/Value.h"

namespace {

// Only the low five bits of the resolution count as a shift.
constexpr std::uint32_t kShiftMask = 0x1F;
// The controllers of channel volume, coarse and fine.
constexpr std::uint8_t kVolume = 0x07;
// These are compared with the second byte of a controller message in IsFaderVolume.
constexpr std::uint8_t kVolumeFine = 0x27;
// Status, controller and value: the shortest message whose controller byte can be read.
constexpr std::size_t kControllerMessageLength = 3;
// Compared with the control's group index at construction to set fader_.
constexpr std::uint32_t kFaders = vnl::common::Index(vnl::common::ControlGroup::Faders);

}  // namespace

VNL_DriverEncoderMIDIAction::VNL_DriverEncoderMIDIAction(const vnl::plist::Dict& dictionary,
                                                         VNL_DriverControl* owningControl)
    : VNL_DriverMIDIAction(dictionary, owningControl),
      resolution_(dictionary.uint32(vnl::common::VNL_Key_FaderResolution).value_or(0)),
      fader_(owningControl != nullptr && owningControl->GroupIndex() == kFaders) {}

bool VNL_DriverEncoderMIDIAction::ChannelStripUnit() const {
    const ConnectedUnit* unit = Unit();
    return unit && IsChannelStripMode(unit->Mode());
}

void VNL_DriverEncoderMIDIAction::Execute(ControlAxis axis, std::int32_t value,
                                          VNL_MIDIMessage* message) {
    if (Mode() == kCustomMode && resolution_ != 0) {
        // Example: resolution 3 turns 100 into 12 and 103 into 12 as well, so the second is
        // dropped; lastSent_ starts at -1, so a first shifted value of 0 or more goes out.
        value >>= (resolution_ & kShiftMask);
        if (value == lastSent_) {
            return;
        }
        lastSent_ = value;
    } else if (Mode() == kNativeMode && ChannelStripUnit()) {
        // Native mode on any other unit falls through to the base, which forwards the control's
        // own message.
        SendHardwareMessageFor(value);
        return;
    }
    VNL_DriverMIDIAction::Execute(axis, value, message);
}

std::uint32_t VNL_DriverEncoderMIDIAction::UnmapMessage(std::span<const std::uint8_t> message,
                                                        std::span<std::uint8_t> out) {
    if (!fader_) {
        // Controls other than faders keep the responder's default unmapping.
        return VNL_Driver_MIDIResponder::UnmapMessage(message, out);
    }
    if (!IsFaderVolume(message, out.size())) {
        // Any other message from the host gives a length of 0.
        return 0;
    }
    // IsFaderVolume has already checked that the message fits in out.
    std::copy(message.begin(), message.end(), out.begin());
    return static_cast<std::uint32_t>(message.size());
}

bool VNL_DriverEncoderMIDIAction::IsFaderVolume(std::span<const std::uint8_t> message,
                                                std::size_t room) {
    const VNL_DriverLayer* layer = owningControl_ ? owningControl_->Layer() : nullptr;
    const VNL_DriverKeyset* keyset = OwningKeyset();
    // The layer must be the keyset's selected one, so a fader on a hidden layer does not follow;
    // the size check comes before message[1] so that the controller byte exists.
    return layer && keyset && layer->LayerIndex() == keyset->SelectedLayerIndex() &&
           OkayToUnmap() && message.size() >= kControllerMessageLength && message.size() <= room &&
           (message[1] == kVolume || message[1] == kVolumeFine);
}
