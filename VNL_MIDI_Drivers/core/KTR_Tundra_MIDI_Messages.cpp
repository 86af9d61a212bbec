/*
 * Decodes the section's switches (status 0xBC) and encoders (status 0xBB) into groups 30 to 35. It
 * also builds the eight-byte screen and line definition messages behind the section's
 * system-exclusive header. Switch data comes in press/release pairs that select one of three
 * groups. Encoder numbers repeat every 32, and each block of 32 covers eight more controls.
 */
#include "VNL_MIDI_Drivers/core/KTR_Tundra_MIDI_Messages.h"

#include <algorithm>
#include <array>

#include "VNLCommon/VNL_Driver_Constants.h"
#include "VNL_MIDI_Drivers/core/MIDIBytes.h"

namespace {

constexpr std::uint8_t kSwitchStatus = 0xBC;
constexpr std::uint8_t kEncoderStatus = 0xBB;
constexpr std::array<std::uint8_t, 4> kKTR_Tundra_Slave_Sysex_Header{
    0xF0, VNL_Driver_Constants::kManufacturerID, 0x25, 0x51};
constexpr std::uint32_t kDefinitionLength = 8;

bool DecodeSwitch(std::uint8_t a, std::uint8_t b, std::uint32_t& group, std::uint32_t& control,
                  std::int32_t& value) {
    // Only the first data values 0 to 5 are switches. For example, a = 3 gives group 31 with value
    // 0, and the second byte is the control as it stands.
    if (a > 5) {
        return false;
    }
    // Pairs of data values: the even one presses, the odd one releases.
    group = 30 + a / 2;
    control = b;
    value = (a % 2 == 0) ? 1 : 0;
    return true;
}

void DecodeEncoder(std::uint8_t a, std::uint8_t b, std::uint32_t& group, std::uint32_t& control,
                   std::int32_t& value, std::uint32_t& axis) {
    // For example, a = 45 gives k = 13 and block 8, so group 34 control 13. a = 53 gives k = 21,
    // so group 35, control 8 + 2 = 10, axis 1.
    const std::uint32_t k = a % 32;
    const std::uint32_t block = (a / 32) * 8;
    if (k < 8) {
        group = 33;
        control = block + k;
    } else if (k < 16) {
        group = 34;
        control = block + k - 8;
    } else {
        group = 35;
        control = block + (k - 16) / 2;
        axis = k % 2;
    }
    value = SignedSevenBitValue(b);
}

// Writes the 4-byte header, the unit byte, the command, the argument and 0xF7. Units are packed
// eight per sixteen, so unit 10 becomes 16 + 2 = 18.
std::uint32_t WriteDefinition(std::uint32_t unit, std::uint8_t command, std::uint8_t argument,
                              std::uint8_t* buffer, std::uint32_t capacity) {
    if (capacity < kDefinitionLength) {
        return 0;
    }
    std::uint8_t* out = std::copy(kKTR_Tundra_Slave_Sysex_Header.begin(),
                                  kKTR_Tundra_Slave_Sysex_Header.end(), buffer);
    *out++ = SevenBitData((unit / 8) * 16 + unit % 8);
    *out++ = command;
    *out++ = argument;
    *out = 0xF7;
    return kDefinitionLength;
}

}  // namespace

bool KTR_TundraMsgToGroupControlAndValue(const std::uint8_t* bytes, std::uint32_t length,
                                         std::uint32_t& group, std::uint32_t& control,
                                         std::int32_t& value, std::uint32_t& axis) {
    // The axis is zeroed first so that switches and non-trackball encoders report axis 0.
    axis = 0;
    if (!IsThreeByteChannelMessage(bytes, length)) {
        return false;
    }
    if (bytes[0] == kSwitchStatus) {
        return DecodeSwitch(bytes[1], bytes[2], group, control, value);
    }
    if (bytes[0] == kEncoderStatus) {
        DecodeEncoder(bytes[1], bytes[2], group, control, value, axis);
        return true;
    }
    return false;
}

bool KTR_TundraSwitchRespondsToMIDI(std::uint8_t status, std::uint8_t data) {
    // Only the switch pair with first data 4 or 5, which decodes to group 32, passes.
    return status == kSwitchStatus && (data == 4 || data == 5);
}

std::uint32_t KTR_Tundra_GetScreenDefMessage(std::uint32_t unit, std::uint32_t mode,
                                             std::uint8_t* buffer, std::uint32_t capacity) {
    // Command 0x01 defines a screen and command 0x02 a line.
    return WriteDefinition(unit, 0x01, SevenBitData(mode), buffer, capacity);
}

std::uint32_t KTR_Tundra_GetLineDefMessage(std::uint32_t unit, std::uint32_t line,
                                           std::uint32_t mode, std::uint8_t* buffer,
                                           std::uint32_t capacity) {
    return WriteDefinition(unit, 0x02, SevenBitData(line * 32 + mode), buffer, capacity);
}
