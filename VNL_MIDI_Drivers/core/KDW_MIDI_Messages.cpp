/*
 * Translates the unit's strip messages in one of two forms chosen by the standalone flag. In the
 * stand-alone form each strip has its own channel and the KDSA decoder does most of the work. In
 * the attached form every control shares status 0xBF and the data bytes name the control.
 * ControlAndGroupToAttachedKDWMessage builds attached messages in the other direction for
 * switches, group 20 and faders. The LCD helpers match the command header of either form.
 */
#include "VNL_MIDI_Drivers/core/KDW_MIDI_Messages.h"

#include <array>
#include <optional>

#include "VNLCommon/VNL_Driver_Constants.h"
#include "VNL_MIDI_Drivers/core/KDSA_MIDI_Messages.h"
#include "VNL_MIDI_Drivers/core/MIDIBytes.h"

namespace {

constexpr std::uint8_t kLCDButtonController = 0x49;
constexpr std::uint8_t kScreenDataCommand = 0x03;

constexpr std::array<std::uint8_t, 4> Tessel_KDW_SA_LCD_Command_Header{
    0xF0, VNL_Driver_Constants::kManufacturerID, 0x26, 0x04};
constexpr std::array<std::uint8_t, 4> Tessel_KDW_LCD_Command_Header{
    0xF0, VNL_Driver_Constants::kManufacturerID, 0x25, 0x4F};

bool DecodeStandalone(const std::uint8_t* bytes, std::uint32_t length, std::uint32_t& group,
                      std::uint32_t& control, std::int32_t& value) {
    // Only the LCD button controller is handled here, as group 23. Anything else goes to the KDSA
    // decoder, which keeps the fader state per strip.
    if (IsThreeByteChannelMessage(bytes, length) && (bytes[0] & 0xF0) == 0xB0 &&
        bytes[1] == kLCDButtonController) {
        group = 23;
        control = (bytes[0] & 0x0F) % 8;
        value = (bytes[2] != 0) ? 1 : 0;
        return true;
    }
    return KDSAMessageToControlAndValue(bytes, length, group, control, value);
}

bool DecodeAttached(const std::uint8_t* bytes, std::uint32_t length, std::uint32_t& group,
                    std::uint32_t& control, std::int32_t& value) {
    if (!IsThreeByteChannelMessage(bytes, length) || bytes[0] != 0xBF) {
        return false;
    }
    constexpr std::array<std::uint32_t, 4> switchGroups{16, 17, 18, 23};
    const std::uint8_t c = bytes[1];
    const std::uint8_t d = bytes[2];
    // Attached switches use first data 0 for press and 1 for release, and the second data picks
    // the group by eights. For example, d = 19 gives group 18, control 3.
    if (c <= 0x01 && d < 32) {
        group = switchGroups[d / 8];
        control = d % 8;
        value = (c == 0) ? 1 : 0;
        return true;
    }
    // Group 20 takes its control from the second data, and only controller 0x10 reports 1.
    if (c >= 0x02 && c <= 0x11) {
        group = 20;
        control = d % 8;
        value = (c == 0x10) ? 1 : 0;
        return true;
    }
    // Faders report the raw 0 to 127 second data. For example, controller 0x2B gives control 3.
    if (c >= 0x20 && c <= 0x5F) {
        group = 21;
        control = c % 8;
        value = d;
        return true;
    }
    return false;
}

// The switch number of an attached strip switch: the group's run of eight,
// in blocks of 32 per eight strips.
std::optional<std::uint64_t> AttachedSwitchNumber(std::uint32_t group, std::uint32_t control) {
    // This inverts the attached switch decoding. Group 18 control 3 gives 3 + 16 = 19, matching
    // the decoding above, and control 11 gives 3 + 16 + 32 = 51.
    std::uint32_t offset = 0;
    switch (group) {
        case 16:
            offset = 0;
            break;
        case 17:
            offset = 8;
            break;
        case 18:
            offset = 16;
            break;
        case 23:
            offset = 24;
            break;
        default:
            return std::nullopt;
    }
    return std::uint64_t{control % 8} + offset + 4 * std::uint64_t{control & ~std::uint32_t{7}};
}

bool WriteAttached(std::uint8_t second, std::uint64_t third, std::uint8_t* buffer,
                   std::uint32_t& length) {
    // If the buffer is too small or either data byte does not fit seven bits, no message is
    // written and length is zeroed. For example, group 16 control 32 gives 128.
    if (length < 3 || second > 0x7F || third > 0x7F) {
        length = 0;
        return false;
    }
    buffer[0] = 0xBF;
    buffer[1] = second;
    buffer[2] = static_cast<std::uint8_t>(third);
    length = 3;
    return true;
}

}  // namespace

bool ControlAndGroupToAttachedKDWMessage(std::uint32_t group, std::uint32_t control,
                                         std::int32_t value, std::uint8_t* buffer,
                                         std::uint32_t& length) {
    if (const auto number = AttachedSwitchNumber(group, control)) {
        // A zero value writes first data 1 (release) and any other value writes 0, mirroring the
        // decoder.
        return WriteAttached(value == 0 ? 1 : 0, *number, buffer, length);
    }
    if (group == 20) {
        // 0x10 for on and 0x11 for off, matching the decoder, where only 0x10 reads as 1.
        WriteAttached(value != 0 ? 0x10 : 0x11, control, buffer, length);
        return false;
    }
    if (group == 21 && control < 0x60) {
        return WriteAttached(static_cast<std::uint8_t>(0x20 + control),
                             SevenBitData(static_cast<std::uint32_t>(value)), buffer, length);
    }
    length = 0;
    return false;
}

bool KDWSAMessageToControlAndValue(const std::uint8_t* bytes, std::uint32_t length,
                                   std::uint32_t& group, std::uint32_t& control,
                                   std::int32_t& value, bool standalone) {
    return standalone ? DecodeStandalone(bytes, length, group, control, value)
                      : DecodeAttached(bytes, length, group, control, value);
}

bool MessageIsKDWLCDCommand(const std::uint8_t* bytes, std::uint32_t length, bool standalone) {
    return standalone ? StartsWith(bytes, length, Tessel_KDW_SA_LCD_Command_Header)
                      : StartsWith(bytes, length, Tessel_KDW_LCD_Command_Header);
}

bool MessageIsKDWScreenData(const std::uint8_t* bytes, std::uint32_t length, bool standalone) {
    // The length check guards the read of the command byte at index 5.
    return length >= 6 && MessageIsKDWLCDCommand(bytes, length, standalone) &&
           bytes[5] == kScreenDataCommand;
}
