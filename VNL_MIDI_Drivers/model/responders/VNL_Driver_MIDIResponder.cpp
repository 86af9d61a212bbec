/*
 * Matches host MIDI against a control's mapped message and turns a match into a control value. A
 * responder sits in its keyset's unmapper while responds_ is set, and leaves it on change or
 * destruction. UnmapMessage compares the host message byte by byte with the pattern from
 * MappedMessage and takes the value from placeholder bytes through Capture. It then writes the
 * unmapped message into out and sets the control's first axis.
 */
#include "VNL_MIDI_Drivers/model/responders/VNL_Driver_MIDIResponder.h"

#include <algorithm>
#include <array>
#include <optional>

#include "VNL_MIDI_Drivers/core/base/context/DriverContext.h"
#include "VNL_MIDI_Drivers/core/base/protocol/StandaloneMode.h"
#include "VNL_MIDI_Drivers/model/VNL_DriverModelData.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverControl.h"
#include "VNL_MIDI_Drivers/model/keysets/VNL_DriverKeyset.h"
#include "VNL_MIDI_Drivers/model/keysets/VNL_DriverLayer.h"
#include "VNL_MIDI_Drivers/model/responders/VNL_Driver_MIDIUnampper.h"
#include "VNL_MIDI_Drivers/services/ConnectedUnit.h"

namespace {

// The value an on/off placeholder gives for an odd host byte when the unit is standalone.
constexpr std::int32_t kOn = 127;
// Attached to the main unit, an on/off placeholder stands for the second
// byte only, and only host values below this one are on/off values.
constexpr std::size_t kOnOffPosition = 1;
constexpr std::uint8_t kOnOffValues = 20;

// The value a placeholder takes from the host byte; none for a mismatch.
std::optional<std::int32_t> Capture(std::uint8_t placeholder, std::uint8_t host,
                                    std::size_t position, bool standalone) {
    // For example, with the unit not standalone, an on/off placeholder at position 1 gives 1 for
    // host 0x04, 0 for 0x05, and fails for 0x14; with the unit standalone, 0x05 gives 127 at any
    // position.
    switch (placeholder) {
        case VNL_Driver_MIDIResponder::kCaptureByte:
        case VNL_Driver_MIDIResponder::kCaptureValue:
        case VNL_Driver_MIDIResponder::kCaptureData:
            return host;
        case VNL_Driver_MIDIResponder::kCaptureOnOff:
            if (standalone) {
                return (host & 1) != 0 ? kOn : 0;
            }
            if (position == kOnOffPosition && host < kOnOffValues) {
                return (host & 1) == 0 ? 1 : 0;
            }
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

}  // namespace

VNL_Driver_MIDIResponder::VNL_Driver_MIDIResponder(VNL_DriverControl* control)
    : control_(control), keyset_(control ? control->Keyset() : nullptr) {}

VNL_Driver_MIDIResponder::VNL_Driver_MIDIResponder(VNL_DriverKeyset* keyset) : keyset_(keyset) {}

VNL_Driver_MIDIResponder::~VNL_Driver_MIDIResponder() {
    // Leaves the unmapper only if it joined one, so the keyset's list keeps no pointer to a
    // destroyed responder.
    if (responds_ && keyset_) {
        keyset_->Unmapper().RemoveResponder(this);
    }
}

void VNL_Driver_MIDIResponder::SetRespondsToMIDI(bool responds) {
    if (responds == responds_) {
        return;
    }
    responds_ = responds;
    // The flag is kept even without a keyset, so SetControl can join a new keyset later.
    if (!keyset_) {
        return;
    }
    if (responds) {
        keyset_->Unmapper().AddResponder(this);
    } else {
        keyset_->Unmapper().RemoveResponder(this);
    }
}

void VNL_Driver_MIDIResponder::SetControl(VNL_DriverControl* control) {
    const bool responds = responds_;
    // Leaving before keyset_ changes takes the responder out of the old keyset's unmapper;
    // restoring the flag afterwards joins the new one.
    SetRespondsToMIDI(false);
    control_ = control;
    keyset_ = control ? control->Keyset() : nullptr;
    SetRespondsToMIDI(responds);
}

bool VNL_Driver_MIDIResponder::UnitIsStandalone() const {
    VNL_DriverModelData* model = control_ ? control_->Owner() : nullptr;
    // False without a control or an owner model; otherwise the unit's mode decides.
    return model != nullptr && IsChannelStripMode(model->Context().Unit().Mode());
}

// Only a whole message of the pattern's length can match: a shorter one
// lacks the bytes the answer is made from.
std::uint32_t VNL_Driver_MIDIResponder::UnmapMessage(std::span<const std::uint8_t> message,
                                                     std::span<std::uint8_t> out) {
    VNL_DriverLayer* layer = control_ ? control_->Layer() : nullptr;
    // Only a control whose layer is the keyset's selected layer answers, and out must hold
    // UnmappedMessageLength bytes.
    if (!layer || !keyset_ || layer->LayerIndex() != keyset_->SelectedLayerIndex() ||
        !OkayToUnmap() || UnmappedMessageLength() > out.size()) {
        return 0;
    }
    std::array<std::uint8_t, kMaxPatternLength> pattern{};
    const std::uint32_t patternLength = std::min(MappedMessage(pattern), kMaxPatternLength);
    if (message.size() != patternLength) {
        return 0;
    }
    const bool standalone = UnitIsStandalone();
    std::int32_t value = 0;
    // A byte equal to the pattern passes as it is, even a placeholder; when several placeholders
    // capture, the last one sets the value.
    for (std::size_t i = 0; i < message.size(); ++i) {
        if (message[i] == pattern[i]) {
            continue;
        }
        const std::optional<std::int32_t> captured = Capture(pattern[i], message[i], i, standalone);
        if (!captured) {
            return 0;
        }
        value = *captured;
    }
    // The count is clamped to out, and the control takes the value only after the whole message
    // has matched.
    const std::uint32_t written = std::min<std::uint32_t>(UnmappedMessage(value, out),
                                                          static_cast<std::uint32_t>(out.size()));
    TookHostValue(value);
    control_->SetValue(ControlAxis::First, value);
    return written;
}
