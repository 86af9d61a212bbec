#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Text for the unit is 7-bit ASCII. Every character outside it becomes "?": a
// well-formed UTF-8 sequence counts as one character, any other byte of 80 or
// above as one character of its own.
std::string ToSevenBitASCII(std::string_view text);

// Hosts and relays write the unit's display messages themselves: a data byte
// of 80 or above inside such a system-exclusive message becomes "?" as well,
// and positions and counts stay where they are.
bool HasEightBitData(const std::uint8_t* bytes, std::uint32_t length);
// Copies the message to out (length bytes) with those data bytes replaced.
void CopySevenBit(const std::uint8_t* bytes, std::uint32_t length, std::uint8_t* out);
