/*
 * Decodes the stand-alone channel strip's control changes into control events and recognises its
 * ID reply. The MIDI channel picks the strip. A fader arrives as two controllers, so its high byte
 * is parked in a per-strip slot until the low byte of the same strip completes it. Switch
 * controllers map onto consecutive groups starting at Mutes.
 */
#include "VNL_MIDI_Drivers/core/base/units/KDSA_MIDI_Messages.h"

#include <array>

#include "VNLCommon/ControlGroups.h"
#include "VNLCommon/UnitIds.h"
#include "VNLCommon/VNL_Driver_Constants.h"
#include "VNL_MIDI_Drivers/core/base/protocol/MIDIBytes.h"

namespace {

using vnl::common::ControlGroup;

constexpr std::uint8_t kFaderHighController = 0x07;
constexpr std::uint8_t kFaderLowController = 0x27;
constexpr std::uint8_t kFirstSwitchController = 0x46;  // mutes; then solos, aux, select, touch
constexpr std::uint8_t kLastSwitchController = 0x4A;
constexpr std::uint32_t kStrips = vnl::common::kStripsPerUnit;

// Per-strip fader state shared by every call; pending marks a high byte that has not yet been
// paired with a low byte.
struct PendingFader {
    std::uint8_t high = 0;
    bool pending = false;
};

// A high byte waits here for the low byte of the same channel; nothing resets it.
std::array<PendingFader, kStrips> pendingFaders;

constexpr std::array<std::uint8_t, 4> KD_SA_IDReply_Header{
    0xF0, VNL_Driver_Constants::kManufacturerID,
    vnl::common::Byte(vnl::common::UnitId::StandaloneChannelStrip), 0x01};

bool IsControlChange(const std::uint8_t* bytes, std::uint32_t length) {
    return IsThreeByteChannelMessage(bytes, length) && (bytes[0] & 0xF0) == 0xB0;
}

std::int32_t OnOff(std::uint8_t data) {
    return data != 0 ? 1 : 0;
}

}  // namespace

std::optional<ControlEvent> KDSAMessageToControlAndValue(const std::uint8_t* bytes,
                                                         std::uint32_t length) {
    if (!IsControlChange(bytes, length)) {
        return std::nullopt;
    }
    // The modulo keeps the index inside pendingFaders for any of the 16 channels.
    const std::uint32_t strip = (bytes[0] & 0x0F) % kStrips;
    const std::uint8_t c = bytes[1];
    const std::uint8_t d = bytes[2];
    PendingFader& fader = pendingFaders[strip];
    if (c == kFaderHighController) {
        fader.high = d;
        fader.pending = true;
        return ControlEvent{ControlGroup::None, strip, OnOff(d)};
    }
    if (c == kFaderLowController) {
        if (!fader.pending) {
            // A low byte without a stored high byte cannot form a fader, so it is reported like a
            // high byte, with group None.
            return ControlEvent{ControlGroup::None, strip, OnOff(d)};
        }
        // Clearing pending makes each high byte serve one low byte. Only bit 6 of the low byte
        // counts: high 64 and low 0x40 give 2 * 64 + 1 = 129.
        fader.pending = false;
        return ControlEvent{ControlGroup::Faders, strip,
                            2 * fader.high + ((d & 0x40) != 0 ? 1 : 0)};
    }
    // Controller 0x48, for example, gives the group two places after Mutes.
    if (c >= kFirstSwitchController && c <= kLastSwitchController) {
        const auto group = static_cast<ControlGroup>(vnl::common::Index(ControlGroup::Mutes) +
                                                     (c - kFirstSwitchController));
        return ControlEvent{group, strip, OnOff(d)};
    }
    return std::nullopt;
}

bool MessageIsKDSAIDReply(const std::uint8_t* bytes, std::uint32_t length, float& version) {
    return IsShortIDReply(bytes, length, KD_SA_IDReply_Header, version);
}
