/*
 * Decodes and encodes single UTF-8 sequences. sequenceAt checks one multi-byte sequence at the
 * front of a string for well-formedness and XML validity. append writes a code point back as one
 * to four bytes.
 */
#include "platform/plist/Utf8.h"

namespace vnl::plist::utf8 {
namespace {

constexpr unsigned kContinuationMask = 0xC0;
constexpr unsigned kContinuationTag = 0x80;
constexpr unsigned kPayloadBits = 0x3F;
constexpr std::uint32_t kFirstTwoByte = 0x80;
constexpr std::uint32_t kFirstThreeByte = 0x800;
constexpr std::uint32_t kFirstFourByte = 0x10000;
constexpr std::uint32_t kLastCodePoint = 0x10FFFF;
constexpr std::uint32_t kFirstSurrogate = 0xD800;
constexpr std::uint32_t kLastSurrogate = 0xDFFF;

}  // namespace

Sequence sequenceAt(std::string_view s) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    auto continuation = [&](std::size_t i) {
        // Checks the index against the size, so a sequence cut off at the end of s fails instead
        // of reading past it.
        return i < s.size() && (byte(i) & kContinuationMask) == kContinuationTag;
    };
    // Only lead bytes of multi-byte forms are handled here; an ASCII lead, C0, C1, a continuation
    // byte, or F5 and above all give length 0.
    unsigned char lead = byte(0);
    // C0 and C1 could only encode values below 0x80, so starting at C2 rejects two-byte overlongs;
    // every value 0x80..0x7FF is an XML character.
    if (lead >= 0xC2 && lead <= 0xDF) {
        if (!continuation(1))
            return {0, false};
        return {2, true, ((lead & 0x1Fu) << 6) | (byte(1) & kPayloadBits)};
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (!continuation(1) || !continuation(2))
            return {0, false};
        std::uint32_t cp =
            ((lead & 0x0Fu) << 12) | ((byte(1) & kPayloadBits) << 6) | (byte(2) & kPayloadBits);
        // E.g. E0 80 80 decodes to 0 and is rejected as overlong; ED A0 80 decodes to 0xD800, a
        // surrogate.
        if (cp < kFirstThreeByte || (cp >= kFirstSurrogate && cp <= kLastSurrogate))
            return {0, false};
        // Among the valid forms, only three-byte values can fail the XML check, such as 0xFFFE.
        return {3, isXmlChar(cp), cp};
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (!continuation(1) || !continuation(2) || !continuation(3))
            return {0, false};
        std::uint32_t cp = ((lead & 0x07u) << 18) | ((byte(1) & kPayloadBits) << 12) |
                           ((byte(2) & kPayloadBits) << 6) | (byte(3) & kPayloadBits);
        // E.g. F4 90 80 80 would decode to 0x110000, past the last code point, and F0 8F BF BF to
        // an overlong 0xFFFF.
        if (cp < kFirstFourByte || cp > kLastCodePoint)
            return {0, false};
        return {4, true, cp};
    }
    return {0, false};
}

void append(std::string& out, std::uint32_t cp) {
    auto tail = [](std::uint32_t bits) {
        return static_cast<char>(kContinuationTag | (bits & kPayloadBits));
    };
    if (cp < kFirstTwoByte) {
        out += static_cast<char>(cp);
    } else if (cp < kFirstThreeByte) {
        // E.g. 0xE9 gives C3 A9.
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += tail(cp);
    } else if (cp < kFirstFourByte) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += tail(cp >> 6);
        out += tail(cp);
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += tail(cp >> 12);
        out += tail(cp >> 6);
        out += tail(cp);
    }
}

}  // namespace vnl::plist::utf8
