#pragma once
// Numbers and texts that come from other applications, made fit for the
// fixed fields of the driver's records.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace agent_text {

// A number as a 32-bit integer, truncated toward zero; nothing when it is not
// finite or does not fit.
std::optional<std::int32_t> ToInt32(double number);
// The leading decimal integer of a text: leading white space skipped, an
// optional sign, the digits up to the first other character; 0 without
// digits; nothing when it does not fit in 32 bits.
std::optional<std::int32_t> LeadingInteger(std::string_view text);
// At most maxBytes bytes of a UTF-8 text, never ending inside a character.
std::string CutToUtf8Boundary(std::string_view text, std::size_t maxBytes);

}  // namespace agent_text
