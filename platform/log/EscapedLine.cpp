/*
 * Turns one log line into text that cannot break or restyle the log. Outer CR and LF are trimmed,
 * then the rest is walked byte by byte. Printable ASCII other than backslash is copied as is. A
 * byte above 0x7E is copied with its whole sequence when printableSequenceAt accepts a
 * well-formed, printable UTF-8 code point there. Every other byte, backslash included, goes
 * through appendEscaped.
 */
#include "platform/log/EscapedLine.h"

#include <cstddef>
#include <cstdint>

namespace vnl::log {
namespace {

constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kLastPrintable = 0x7E;
constexpr unsigned char kBackslash = '\\';
constexpr char kHexDigits[] = "0123456789ABCDEF";

constexpr std::uint32_t kFirstC1 = 0x80;
constexpr std::uint32_t kLastC1 = 0x9F;
constexpr std::uint32_t kLineSeparator = 0x2028;
constexpr std::uint32_t kLastEmbeddingMark = 0x202E;
constexpr std::uint32_t kFirstIsolateMark = 0x2066;
constexpr std::uint32_t kLastIsolateMark = 0x2069;
constexpr std::uint32_t kFirstSurrogate = 0xD800;
constexpr std::uint32_t kLastSurrogate = 0xDFFF;
constexpr std::uint32_t kLastCodePoint = 0x10FFFF;

// A UTF-8 continuation byte has 10 as its top two bits.
bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Only reached for decoded code points of at least 0x80, so ASCII controls are never checked here.
bool isPrintableCodePoint(std::uint32_t code) {
    if (code >= kFirstC1 && code <= kLastC1)
        return false;
    if (code >= kLineSeparator && code <= kLastEmbeddingMark)
        return false;
    return code < kFirstIsolateMark || code > kLastIsolateMark;
}

// The length of the well-formed, printable UTF-8 sequence at the start of
// text, or 0.
std::size_t printableSequenceAt(std::string_view text) {
    // The caller always passes a non-empty view; only the 2-, 3- and 4-byte lead patterns can
    // start a sequence.
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    std::uint32_t code = 0;
    std::uint32_t smallest = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, code = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code = lead & 0x07, smallest = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (!isContinuation(byte))
            return 0;
        // Example: C3 A9 starts with code 0x03, then becomes (0x03 << 6) | 0x29 = 0xE9, which
        // passes the checks and yields length 2.
        code = (code << 6) | (byte & 0x3F);
    }
    // Rejects overlong forms (C0 80 decodes to 0, below 0x80), values past U+10FFFF and
    // surrogates; each of those bytes is then escaped on its own.
    const bool wellFormed = code >= smallest && code <= kLastCodePoint &&
                            (code < kFirstSurrogate || code > kLastSurrogate);
    return wellFormed && isPrintableCodePoint(code) ? length : 0;
}

void appendEscaped(std::string& out, unsigned char byte) {
    if (byte == kBackslash) {
        // A doubled backslash keeps a literal \x in the input from reading as an escape.
        out += "\\\\";
        return;
    }
    out += "\\x";
    // High nibble first, in uppercase: the byte 0x0A becomes \x0A.
    out += kHexDigits[byte >> 4];
    out += kHexDigits[byte & 0x0F];
}

std::string_view withoutOuterLineBreaks(std::string_view line) {
    // Empty or all-break input gives an empty view, and "\r\nabc\n" becomes "abc". Breaks inside
    // the line are kept here and escaped later.
    const std::size_t first = line.find_first_not_of("\r\n");
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = line.find_last_not_of("\r\n");
    return line.substr(first, last - first + 1);
}

}  // namespace

std::string escapedLine(std::string_view line) {
    line = withoutOuterLineBreaks(line);
    std::string out;
    out.reserve(line.size());
    std::size_t at = 0;
    while (at < line.size()) {
        const auto byte = static_cast<unsigned char>(line[at]);
        if (byte >= kFirstPrintable && byte <= kLastPrintable && byte != kBackslash) {
            out += static_cast<char>(byte);
            ++at;
        } else if (const std::size_t length =
                       byte > kLastPrintable ? printableSequenceAt(line.substr(at)) : 0) {
            out.append(line.substr(at, length));
            at += length;
        } else {
            appendEscaped(out, byte);
            ++at;
        }
    }
    return out;
}

}  // namespace vnl::log
