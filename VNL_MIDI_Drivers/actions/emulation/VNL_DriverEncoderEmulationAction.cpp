/*
 * Turns an encoder's movement into the emulated surface's V-Pot, fader or display-scroll input,
 * chosen by the emulated group the constructor reads. Execute scales each nonzero turn and hands
 * it to the base action, except in the display group, where it moves the keyset's scroll amount
 * directly. GetInputMessage builds the four-byte message for a turn. For a relative fader it keeps
 * a running 14-bit total in accumulated_, which UnmapMessage overwrites with the host's pitch bend
 * so later turns go on from there.
 */
#include "VNL_MIDI_Drivers/actions/emulation/VNL_DriverEncoderEmulationAction.h"

#include <algorithm>
#include <array>

#include "VNL_MIDI_Drivers/model/controls/VNL_DriverContinuousControl.h"
#include "VNL_MIDI_Drivers/model/keysets/VNL_DriverKeyset.h"

namespace {

constexpr std::int32_t kDataMask = 0x7F;
constexpr unsigned kHighShift = 7;
constexpr std::size_t kPitchBendLength = 3;
constexpr std::int32_t kLowChannelMask = 0x07;

// Weights of a turn to the right before every turn counts double.
std::int32_t Weighted(std::int32_t value) {
    // Only positive values are scaled: 5 gives 20 and 2 gives 4, while 1, 0 or any negative value
    // is returned as is.
    if (value > 3) {
        return value * 4;
    }
    if (value >= 2) {
        return value * 2;
    }
    return value;
}

}  // namespace

VNL_DriverEncoderEmulationAction::VNL_DriverEncoderEmulationAction(
    const vnl::plist::Dict& dictionary, VNL_DriverControl* owningControl)
    : VNL_DriverEmulationAction(dictionary, owningControl) {
    // Without an emulated control, status_ stays 0 and SetRespondsToMIDI is not called.
    if (!NamesEmulatedControl()) {
        return;
    }
    // A V-Pot keeps only the low three bits of its index, so index 9 gives 0x11. A fader index
    // above 8 is clamped to 8 first. The display-scroll group leaves status_ at 0.
    if (EmulatedGroup() == kVPotGroup) {
        status_ = static_cast<std::uint8_t>(kVPotBase | (EmulatedControlIndex() & kLowChannelMask));
    } else if (EmulatedGroup() == kFaderGroup) {
        SetEmulatedControlIndex(std::min(EmulatedControlIndex(), kMaxFaderChannel));
        status_ = static_cast<std::uint8_t>(kPitchBend | EmulatedControlIndex());
    }
    SetRespondsToMIDI(EmulatedGroup() == kFaderGroup);
}

bool VNL_DriverEncoderEmulationAction::OwnerIsAbsolute() const {
    // A null owner, or one that is not a continuous control, counts as relative.
    const auto* continuous = dynamic_cast<const VNL_DriverContinuousControl*>(owningControl_);
    return continuous && continuous->IsAbsolute();
}

void VNL_DriverEncoderEmulationAction::Execute(ControlAxis axis, std::int32_t value,
                                               VNL_MIDIMessage* message) {
    if (value == 0) {
        return;
    }
    if (EmulatedGroup() == kDisplayScrollGroup) {
        ExecuteDisplayScroll(axis, value);
        return;
    }
    // A turn of 3 reaches the base action as 12, and a turn of -3 as -6.
    VNL_DriverEmulationAction::Execute(axis, 2 * Weighted(value), message);
}

void VNL_DriverEncoderEmulationAction::ExecuteDisplayScroll(ControlAxis, std::int32_t value) {
    VNL_DriverKeyset* keyset = owningControl_ ? owningControl_->Keyset() : nullptr;
    if (!keyset) {
        return;
    }
    // Widened to 64 bits so a downward turn cannot wrap the unsigned amount: 2 + -6 gives -4 and
    // clamps to 0, and 30 + 8 clamps to 32.
    const std::int64_t amount =
        static_cast<std::int64_t>(keyset->GetEmulatedDisplayScrollAmount()) + value;
    keyset->SetEmulatedDisplayScrollAmount(
        static_cast<std::uint32_t>(std::clamp<std::int64_t>(amount, 0, kMaxScrollAmount)));
}

std::uint32_t VNL_DriverEncoderEmulationAction::GetInputMessage(ControlAxis, std::int32_t value,
                                                                std::span<std::uint8_t> buffer) {
    // Four bytes are copied to the start of buffer, so it must hold at least four.
    std::array<std::uint8_t, 4> message{};
    if (EmulatedGroup() == kVPotGroup) {
        message = {kControllerFlag, kController, status_, RelativeByte(value)};
    } else if (EmulatedGroup() == kFaderGroup && OwnerIsAbsolute()) {
        // An absolute owner's value goes in the high data byte with the low byte 0, so 64 stands
        // for 64 × 128 = 8192.
        message = {kPitchBendFlag, status_, 0, static_cast<std::uint8_t>(value & kDataMask)};
    } else if (EmulatedGroup() == kFaderGroup) {
        // Nothing is sent for a turn that cannot move the total: turning down at 0, or up at the
        // top.
        if (value == 0 || (accumulated_ == 0 && value < 0) ||
            (accumulated_ == kMaxAccumulated && value > 0)) {
            return 0;
        }
        // Each unit of value moves the total by 8. From 0, a value of 4 gives 32 (bytes 32, 0).
        // From 16380, a value of 2 clamps to 16383 (bytes 127, 127).
        accumulated_ = std::clamp(accumulated_ + kAccumulatedStep * value, 0, kMaxAccumulated);
        message = {kPitchBendFlag, status_, static_cast<std::uint8_t>(accumulated_ & kDataMask),
                   static_cast<std::uint8_t>((accumulated_ >> kHighShift) & kDataMask)};
    } else {
        return 0;
    }
    std::copy(message.begin(), message.end(), buffer.begin());
    return message.size();
}

std::uint32_t VNL_DriverEncoderEmulationAction::StatusBytes(std::span<std::uint8_t> buffer) {
    if (buffer.empty()) {
        return 0;
    }
    buffer[0] = status_;
    return 1;
}

std::uint32_t VNL_DriverEncoderEmulationAction::UnmapMessage(std::span<const std::uint8_t> message,
                                                             std::span<std::uint8_t> out) {
    // Only a three-byte pitch bend is read, and its status byte is not inspected here.
    if (message.size() != kPitchBendLength) {
        return 0;
    }
    // Byte 1 holds the low seven bits and byte 2 the high seven, so bytes 0x00, 0x40 give 8192.
    // The total is replaced for either kind of owner.
    accumulated_ = ((message[2] & kDataMask) << kHighShift) | (message[1] & kDataMask);
    // An absolute control is given the top seven bits (8192 gives 64). A relative one only keeps
    // the new total and gets no message.
    return OwnerIsAbsolute() ? UnmappedMessage(accumulated_ >> kHighShift, out) : 0;
}
