#pragma once
// Which of two version texts is newer, part by part ("1.10" is newer than
// "1.9", "1.5" newer than "1.5b1", development stages d < a < b, c oldest).
// Every pair of texts gives an answer: -1 when the first is older, 0 when
// both count as the same, 1 when the first is newer.

#include <cstdint>
#include <string_view>

namespace vnl::shell {

class VersionComparison {
  public:
    static std::int64_t compareVersionString(std::string_view first, std::string_view second);
    // A part of only the digits 0-9 (or an empty part) is numeric; its value
    // goes to `value` (the largest 64-bit value for longer numbers). Another
    // part leaves `value` as it was.
    static bool scanForIntValue(std::string_view part, std::int64_t& value);
    // Two parts that are not both numbers, compared character by character.
    static std::int64_t compareVersionStage(std::string_view first, std::string_view second);
};

}  // namespace vnl::shell
