/*
 * Decodes the display unit's switch and encoder messages into events numbered by the unit's own
 * groups 30 to 35, and builds its eight-byte screen- and line-definition messages. Switches arrive
 * on status BC and encoders on BB. Each decoder turns the first data byte into a group and
 * control.
 */
#include "VNL_MIDI_Drivers/core/base/units/KTR_Tundra_MIDI_Messages.h"

#include <algorithm>
#include <array>

#include "VNLCommon/UnitIds.h"
#include "VNLCommon/VNL_Driver_Constants.h"
#include "VNL_MIDI_Drivers/core/base/protocol/MIDIBytes.h"

namespace {

constexpr std::uint8_t kSwitchStatus = 0xBC;
constexpr std::uint8_t kEncoderStatus = 0xBB;
constexpr std::array<std::uint8_t, 4> kKTR_Tundra_Slave_Sysex_Header{
    0xF0, VNL_Driver_Constants::kManufacturerID, vnl::common::Byte(vnl::common::UnitId::MainUnit),
    0x51};
constexpr std::uint32_t kDefinitionLength = 8;

// The display unit's groups: three switch groups, then encoders, encoder
// switches and two-axis controls.
constexpr std::uint32_t kFirstSwitchGroup = 30;
constexpr std::uint32_t kEncoderGroup = 33;
constexpr std::uint32_t kEncoderSwitchGroup = 34;
constexpr std::uint32_t kTwoAxisGroup = 35;
constexpr std::uint8_t kLastSwitchData = 5;

vnl::common::ControlGroup TundraGroup(std::uint32_t group) {
    return static_cast<vnl::common::ControlGroup>(group);
}

std::optional<ControlEvent> DecodeSwitch(std::uint8_t a, std::uint8_t b) {
    // Data values 0 to 5 cover three groups with two values each; value 3, for example, releases a
    // control of group 31. The second data byte is the control number.
    if (a > kLastSwitchData) {
        return std::nullopt;
    }
    // Pairs of data values: the even one presses, the odd one releases.
    return ControlEvent{TundraGroup(kFirstSwitchGroup + a / 2), b, (a % 2 == 0) ? 1 : 0};
}

ControlEvent DecodeEncoder(std::uint8_t a, std::uint8_t b) {
    // The first data byte packs a block of eight controls (a / 32) and a kind within that block (a
    // % 32): 0 to 7 are encoders, 8 to 15 encoder switches, and 16 to 31 two-axis controls with
    // the axis in the low bit. For a = 53: k is 21, block is 8, control is 8 + 2 = 10, axis is 1.
    const std::uint32_t k = a % 32;
    const std::uint32_t block = (a / 32) * 8;
    const std::int32_t value = SignedSevenBitValue(b);
    if (k < 8) {
        return ControlEvent{TundraGroup(kEncoderGroup), block + k, value};
    }
    if (k < 16) {
        return ControlEvent{TundraGroup(kEncoderSwitchGroup), block + k - 8, value};
    }
    return ControlEvent{TundraGroup(kTwoAxisGroup), block + (k - 16) / 2, value,
                        ControlAxis{k % 2}};
}

std::uint32_t WriteDefinition(std::uint32_t unit, std::uint8_t command, std::uint8_t argument,
                              std::uint8_t* buffer, std::uint32_t capacity) {
    if (capacity < kDefinitionLength) {
        return 0;
    }
    // Header, unit byte, command, argument and F7 make the fixed eight bytes. Unit 10 is written
    // as 1 * 16 + 2 = 18, with eight units to each group of sixteen.
    std::uint8_t* out = std::copy(kKTR_Tundra_Slave_Sysex_Header.begin(),
                                  kKTR_Tundra_Slave_Sysex_Header.end(), buffer);
    *out++ = SevenBitData((unit / 8) * 16 + unit % 8);
    *out++ = command;
    *out++ = argument;
    *out = 0xF7;
    return kDefinitionLength;
}

}  // namespace

std::optional<ControlEvent> KTR_TundraMsgToGroupControlAndValue(const std::uint8_t* bytes,
                                                                std::uint32_t length) {
    if (!IsThreeByteChannelMessage(bytes, length)) {
        return std::nullopt;
    }
    if (bytes[0] == kSwitchStatus) {
        return DecodeSwitch(bytes[1], bytes[2]);
    }
    if (bytes[0] == kEncoderStatus) {
        return DecodeEncoder(bytes[1], bytes[2]);
    }
    return std::nullopt;
}

bool KTR_TundraSwitchRespondsToMIDI(std::uint8_t status, std::uint8_t data) {
    // Only data 4 and 5, the press and release of group 32, answer to MIDI.
    return status == kSwitchStatus && (data == kLastSwitchData - 1 || data == kLastSwitchData);
}

std::uint32_t KTR_Tundra_GetScreenDefMessage(std::uint32_t unit, std::uint32_t mode,
                                             std::uint8_t* buffer, std::uint32_t capacity) {
    return WriteDefinition(unit, 0x01, SevenBitData(mode), buffer, capacity);
}

std::uint32_t KTR_Tundra_GetLineDefMessage(std::uint32_t unit, std::uint32_t line,
                                           std::uint32_t mode, std::uint8_t* buffer,
                                           std::uint32_t capacity) {
    return WriteDefinition(unit, 0x02, SevenBitData(line * 32 + mode), buffer, capacity);
}
