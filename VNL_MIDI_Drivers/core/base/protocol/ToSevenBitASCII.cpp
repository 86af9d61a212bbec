/*
 * Converts arbitrary text to 7-bit ASCII for the unit and cleans the data bytes of
 * system-exclusive messages written elsewhere. ToSevenBitASCII walks the text once: it copies
 * bytes below 0x80 and replaces each non-ASCII character with one '?', asking NonASCIILength how
 * many bytes that character spans. HasEightBitData and CopySevenBit look only between the leading
 * F0 and an optional closing F7, so the framing bytes are never replaced and the message keeps its
 * length.
 */
#include "VNL_MIDI_Drivers/core/base/protocol/ToSevenBitASCII.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

// Number of continuation bytes a UTF-8 lead byte announces; 0 for a byte that
// cannot start a sequence.
std::size_t ContinuationCount(std::uint8_t lead) {
    // The leads C0, C1 and anything from F5 upward never start valid UTF-8, so they count 0 and
    // are each replaced on their own.
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 1;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 2;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 3;
    }
    return 0;
}

bool IsContinuation(std::uint8_t byte) {
    return (byte & 0xC0) == 0x80;
}

// Length of the non-ASCII character at `at`: the whole UTF-8 sequence when it is
// complete, else the single byte.
std::size_t NonASCIILength(std::string_view text, std::size_t at) {
    const std::size_t count = ContinuationCount(static_cast<std::uint8_t>(text[at]));
    // A sequence that runs past the end is not one character. A text ending in E2 82 gives count 2
    // with only 2 bytes left, so each byte becomes its own '?'.
    if (count == 0 || count >= text.size() - at) {
        return 1;
    }
    for (std::size_t i = 1; i <= count; ++i) {
        if (!IsContinuation(static_cast<std::uint8_t>(text[at + i]))) {
            return 1;
        }
    }
    return count + 1;
}

}  // namespace

std::string ToSevenBitASCII(std::string_view text) {
    std::string ascii;
    ascii.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const auto byte = static_cast<std::uint8_t>(text[at]);
        if (byte < 0x80) {
            ascii.push_back(static_cast<char>(byte));
            ++at;
        } else {
            ascii.push_back('?');
            at += NonASCIILength(text, at);
        }
    }
    return ascii;
}

bool HasEightBitData(const std::uint8_t* bytes, std::uint32_t length) {
    if (length < 2 || bytes[0] != 0xF0) {
        return false;
    }
    const std::uint32_t end = bytes[length - 1] == 0xF7 ? length - 1 : length;
    return std::any_of(bytes + 1, bytes + end, [](std::uint8_t b) { return b >= 0x80; });
}

void CopySevenBit(const std::uint8_t* bytes, std::uint32_t length, std::uint8_t* out) {
    std::copy(bytes, bytes + length, out);
    // Checking first also keeps out[length - 1] from being read when length is 0 or 1.
    if (!HasEightBitData(bytes, length)) {
        return;
    }
    const std::uint32_t end = out[length - 1] == 0xF7 ? length - 1 : length;
    std::replace_if(
        out + 1, out + end, [](std::uint8_t b) { return b >= 0x80; }, '?');
}
