#pragma once
// Small helpers for reading and writing the bytes of the unit's protocol.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "VNLCommon/UnitIds.h"
#include "VNLCommon/VNL_Driver_Constants.h"

// The status byte that opens a system-exclusive message and the byte that
// closes it.
constexpr std::uint8_t kSysExStart = 0xF0;
constexpr std::uint8_t kSysExEnd = 0xF7;

// The main unit's controllers arrive on MIDI channel 16.
constexpr std::uint8_t kMainUnitStatus = 0xBF;

// Relative movements arrive as seven-bit two's complement: 01 is +1, 7F is -1.
constexpr std::int32_t SignedSevenBitValue(std::uint8_t byte) {
    const std::int32_t data = byte & 0x7F;
    return (data & 0x40) != 0 ? data - 128 : data;
}

// A number written into a data position; a byte with bit 7 set would end a
// system-exclusive message early on the unit.
constexpr std::uint8_t SevenBitData(std::uint32_t value) {
    return static_cast<std::uint8_t>(value & 0x7F);
}

// A complete three-byte channel message: a status byte and two data bytes.
constexpr bool IsThreeByteChannelMessage(const std::uint8_t* bytes, std::uint32_t length) {
    return length == 3 && bytes[0] >= 0x80 && bytes[0] < 0xF0 && bytes[1] < 0x80 && bytes[2] < 0x80;
}

// MIDI defines a note-off (8n kk vv) as the note-on of velocity 0 (9n kk 00),
// and MIDI servers turn one into the other: PipeWire's JACK layer hands on
// every note-on of velocity 0 as a note-off of velocity 40. The note-on a
// whole note-off stands for; none for any other message.
using ThreeByteMessage = std::array<std::uint8_t, 3>;
inline std::optional<ThreeByteMessage> NoteOnOfNoteOff(std::span<const std::uint8_t> message) {
    constexpr std::uint8_t kKindMask = 0xF0;
    constexpr std::uint8_t kNoteOff = 0x80;
    constexpr std::uint8_t kNoteOn = 0x90;
    if (!IsThreeByteChannelMessage(message.data(), static_cast<std::uint32_t>(message.size())) ||
        (message[0] & kKindMask) != kNoteOff) {
        return std::nullopt;
    }
    const auto channel = static_cast<std::uint8_t>(message[0] & ~kKindMask);
    return ThreeByteMessage{static_cast<std::uint8_t>(kNoteOn | channel), message[1], 0x00};
}

// The message begins with the given bytes.
template <std::size_t N>
bool StartsWith(const std::uint8_t* bytes, std::uint32_t length,
                const std::array<std::uint8_t, N>& prefix) {
    return length >= N && std::equal(prefix.begin(), prefix.end(), bytes);
}

// The message is exactly the given bytes.
template <std::size_t N>
bool Equals(const std::uint8_t* bytes, std::uint32_t length,
            const std::array<std::uint8_t, N>& expected) {
    return length == N && std::equal(expected.begin(), expected.end(), bytes);
}

// A firmware version sent as a whole part and hundredths.
inline float VersionFromBytes(std::uint8_t whole, std::uint8_t hundredths) {
    return static_cast<float>(whole) + static_cast<float>(hundredths) / 100.0f;
}

// The seven-byte identity reply of an expansion unit: a four-byte header, the
// version's two bytes, F7.
inline bool IsShortIDReply(const std::uint8_t* bytes, std::uint32_t length,
                           const std::array<std::uint8_t, 4>& header, float& version) {
    if (length != 7 || !StartsWith(bytes, length, header) || bytes[6] != kSysExEnd) {
        return false;
    }
    version = VersionFromBytes(bytes[4], bytes[5]);
    return true;
}

// A system-exclusive message of the maker for the unit's command set.
inline bool BeginsWithUnit(const std::uint8_t* bytes, std::uint32_t length,
                           vnl::common::UnitId unit) {
    return length >= 3 && bytes[0] == kSysExStart &&
           bytes[1] == VNL_Driver_Constants::kManufacturerID && bytes[2] == vnl::common::Byte(unit);
}
