/*
 * Converts numbers and texts from other applications into 32-bit integers and byte-limited UTF-8
 * strings by plain character checks, without the C locale.
 */
#include "TesselBackgrounder/AgentText.h"

#include <cmath>
#include <limits>

namespace agent_text {
namespace {

using Limits = std::numeric_limits<std::int32_t>;

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

constexpr int kDecimal = 10;

}  // namespace

std::optional<std::int32_t> ToInt32(double number) {
    if (!std::isfinite(number))
        return std::nullopt;
    double whole = std::trunc(number);
    // Checked after truncation: 2147483647.9 truncates to 2147483647 and fits; -2147483649 does
    // not.
    if (whole < Limits::min() || whole > Limits::max())
        return std::nullopt;
    return static_cast<std::int32_t>(whole);
}

std::optional<std::int32_t> LeadingInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    std::int64_t magnitude = 0;
    // The limit is 2147483648 after '-' and 2147483647 otherwise, summed in 64 bits so the check
    // comes before any overflow.
    const std::int64_t limit = negative ? -std::int64_t{Limits::min()} : Limits::max();
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        magnitude = magnitude * kDecimal + (text[i] - '0');
        if (magnitude > limit)
            return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

std::string CutToUtf8Boundary(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes)
        return std::string(text);
    std::size_t end = maxBytes;
    // text[end] is the first byte cut off; stepping back over continuation bytes cuts before that
    // character's lead byte, e.g. a two-byte character at bytes 9 and 10 with maxBytes 10 cuts at
    // 9.
    while (end > 0 && isContinuationByte(text[end]))
        --end;
    return std::string(text.substr(0, end));
}

}  // namespace agent_text
