#pragma once

#include <string>
#include <string_view>

// Text for the unit is 7-bit ASCII. Every character outside it becomes "?": a
// well-formed UTF-8 sequence counts as one character, any other byte of 80 or
// above as one character of its own.
std::string ToSevenBitASCII(std::string_view text);
