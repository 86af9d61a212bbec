/*
 * Decodes the KDW2 unit's encoder and encoder-switch controllers and passes every other message to
 * the KDW decoder with the same stand-alone flag.
 */
#include "VNL_MIDI_Drivers/core/base/units/KDW2_MIDI_Messages.h"

#include "VNLCommon/ControlGroups.h"
#include "VNL_MIDI_Drivers/core/base/protocol/MIDIBytes.h"
#include "VNL_MIDI_Drivers/core/base/units/KDW_MIDI_Messages.h"

namespace {
using vnl::common::ControlGroup;
constexpr std::uint8_t kEncoderController = 0x4C;
constexpr std::uint8_t kEncoderSwitchController = 0x4B;
constexpr std::uint32_t kStrips = vnl::common::kStripsPerUnit;
}  // namespace

std::optional<ControlEvent> KDW2MessageToControlAndValue(const std::uint8_t* bytes,
                                                         std::uint32_t length, bool standalone) {
    // These tests run before the KDW decoder and apply on any channel, so controllers 4B and 4C of
    // a control change never reach it. The channel, modulo kStrips, gives the strip.
    if (IsThreeByteChannelMessage(bytes, length) && (bytes[0] & 0xF0) == 0xB0) {
        const std::uint32_t strip = (bytes[0] & 0x0F) % kStrips;
        if (bytes[1] == kEncoderController) {
            return ControlEvent{ControlGroup::KDW2Encoders, strip, SignedSevenBitValue(bytes[2])};
        }
        if (bytes[1] == kEncoderSwitchController) {
            return ControlEvent{ControlGroup::KDW2EncoderSwitches, strip, bytes[2] != 0 ? 1 : 0};
        }
    }
    return KDWSAMessageToControlAndValue(bytes, length, standalone);
}
