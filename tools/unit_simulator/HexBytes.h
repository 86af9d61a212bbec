#pragma once
// Bytes typed as hexadecimal: "F0 7D 25 03 F7", "f07d2503f7" or "F0,7D".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vnl::tools {

// Pairs of hex digits, optionally separated by blanks or commas; nullopt for
// anything else (an odd digit count, a stray character).
std::optional<std::vector<std::uint8_t>> parseHexBytes(std::string_view text);

std::string formatHexBytes(const std::vector<std::uint8_t>& bytes);

}  // namespace vnl::tools
