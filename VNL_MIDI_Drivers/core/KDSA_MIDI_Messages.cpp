/*
 * Decodes the unit's control changes into group, control and value, and recognises its identity
 * reply by a fixed header. The strip is the channel modulo eight. A fader position arrives as two
 * controllers: the coarse one waits in a file-level slot for its strip until the fine one on the
 * same channel completes it. Switch controllers map to consecutive groups starting at 16.
 */
#include "VNL_MIDI_Drivers/core/KDSA_MIDI_Messages.h"

#include <array>

#include "VNLCommon/VNL_Driver_Constants.h"
#include "VNL_MIDI_Drivers/core/MIDIBytes.h"
#include "VNL_MIDI_Drivers/core/TranslationInfo.h"

namespace {

constexpr std::uint8_t kFaderHighController = 0x07;
constexpr std::uint8_t kFaderLowController = 0x27;
constexpr std::uint8_t kFirstSwitchController = 0x46;  // mutes; then solos, aux, select, touch
constexpr std::uint8_t kLastSwitchController = 0x4A;

struct PendingFader {
    std::uint8_t high = 0;
    bool pending = false;
};

// A high byte waits here for the low byte of the same channel; nothing resets it.
std::array<PendingFader, 8> pendingFaders;

constexpr std::array<std::uint8_t, 4> KD_SA_IDReply_Header{
    0xF0, VNL_Driver_Constants::kManufacturerID, 0x26, 0x01};

bool IsControlChange(const std::uint8_t* bytes, std::uint32_t length) {
    return IsThreeByteChannelMessage(bytes, length) && (bytes[0] & 0xF0) == 0xB0;
}

}  // namespace

bool KDSAMessageToControlAndValue(const std::uint8_t* bytes, std::uint32_t length,
                                  std::uint32_t& group, std::uint32_t& control,
                                  std::int32_t& value) {
    if (!IsControlChange(bytes, length)) {
        return false;
    }
    // The channel is folded modulo eight, so channel 9 addresses strip 1.
    control = (bytes[0] & 0x0F) % 8;
    const std::uint8_t c = bytes[1];
    const std::uint8_t d = bytes[2];
    PendingFader& fader = pendingFaders[control];
    if (c == kFaderHighController) {
        fader.high = d;
        fader.pending = true;
        group = kNoControlGroup;
        // A coarse byte on its own still counts as decoded, but under kNoControlGroup, so no
        // control acts on it.
        value = (d != 0) ? 1 : 0;
        return true;
    }
    if (c == kFaderLowController) {
        if (fader.pending) {
            group = 21;
            // The result ranges from 0 to 255. For example, coarse 100 with fine 0x40 gives 201,
            // and coarse 127 with fine 0 gives 254.
            value = 2 * fader.high + ((d & 0x40) != 0 ? 1 : 0);
            fader.pending = false;
        } else {
            // A fine byte with no coarse byte waiting is treated like a lone coarse byte.
            group = kNoControlGroup;
            value = (d != 0) ? 1 : 0;
        }
        return true;
    }
    if (c >= kFirstSwitchController && c <= kLastSwitchController) {
        // For example, controller 0x48 gives group 18.
        group = 16 + (c - kFirstSwitchController);
        value = (d != 0) ? 1 : 0;
        return true;
    }
    return false;
}

bool MessageIsKDSAIDReply(const std::uint8_t* bytes, std::uint32_t length, float& version) {
    return IsShortIDReply(bytes, length, KD_SA_IDReply_Header, version);
}
