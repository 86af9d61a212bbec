#pragma once

#include <array>
#include <cstdint>

#include "VNL_MIDI_Drivers/core/base/protocol/DeviceMessage.h"

// One row of the control message tables: a message template whose placeholder F4
// takes the lamp state (base when on, base + 1 when off) and F1 the value.
struct ControlMessageInfo {
    std::array<std::uint8_t, 16> messageTemplate{};
    std::uint32_t length = 0;  // template bytes in use
    std::uint8_t base = 0;
    std::uint8_t flags = 0;  // bit 0: the control shows its state on the unit

    constexpr bool ShowsState() const { return (flags & 0x01) != 0; }
};

// Fills a row for a value: F4 becomes base when the value is not 0 and base + 1
// when it is, F1 the value's low seven bits.
constexpr DeviceMessage ControlMessageInfoToMessage(const ControlMessageInfo& row,
                                                    std::int32_t value) {
    DeviceMessage message;
    for (std::uint32_t i = 0; i < row.length && i < row.messageTemplate.size(); ++i) {
        std::uint8_t byte = row.messageTemplate[i];
        if (byte == 0xF4) {
            byte = value != 0 ? row.base : static_cast<std::uint8_t>(row.base + 1);
        } else if (byte == 0xF1) {
            byte = static_cast<std::uint8_t>(value & 0x7F);
        }
        message.bytes[message.length++] = byte;
    }
    return message;
}
