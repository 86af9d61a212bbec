#pragma once

#include <array>
#include <cstdint>

// One row of the display message table: the line's message template, its first
// character position on the unit and its width in characters.
struct DisplayMessageInfo {
    std::array<std::uint8_t, 16> messageTemplate{};
    std::uint32_t position = 0;
    std::uint32_t width = 0;

    constexpr bool HasTemplate() const { return messageTemplate[0] != 0; }
};
