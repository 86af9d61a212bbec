#include "VNL_MIDI_Drivers/core/KDW2_MIDI_Messages.h"

#include "VNL_MIDI_Drivers/core/KDW_MIDI_Messages.h"
#include "VNL_MIDI_Drivers/core/MIDIBytes.h"

namespace {
constexpr std::uint8_t kEncoderController = 0x4C;
constexpr std::uint8_t kEncoderSwitchController = 0x4B;
}  // namespace

bool KDW2MessageToControlAndValue(const std::uint8_t* bytes, std::uint32_t length,
                                  std::uint32_t& group, std::uint32_t& control, std::int32_t& value,
                                  bool standalone) {
    // Adds the encoder and its push switch in front of the KDW decoder. Both are control changes
    // on the strip's channel folded modulo eight. A turn becomes group 29 with a signed step, and
    // a push becomes group 30 with 0 or 1.
    if (IsThreeByteChannelMessage(bytes, length) && (bytes[0] & 0xF0) == 0xB0) {
        if (bytes[1] == kEncoderController) {
            group = 29;
            control = (bytes[0] & 0x0F) % 8;
            value = SignedSevenBitValue(bytes[2]);
            return true;
        }
        if (bytes[1] == kEncoderSwitchController) {
            group = 30;
            control = (bytes[0] & 0x0F) % 8;
            value = (bytes[2] != 0) ? 1 : 0;
            return true;
        }
    }
    // Every other message, including other control changes, goes to the KDW decoder with the same
    // standalone flag.
    return KDWSAMessageToControlAndValue(bytes, length, group, control, value, standalone);
}
