/*
 * Turns raw document bytes into UTF-8 text for the scanner. A byte order mark decides the encoding
 * first, then the encoding pseudo-attribute of a leading XML declaration, read straight from the
 * bytes as ASCII. UTF-8 and US-ASCII come back as a view of the input; UTF-16 and ISO-8859-1 are
 * converted into the caller's storage string, which must outlive the returned view. It also holds
 * the case-blind comparison and the line counting used to place errors.
 */
#include "platform/plist/XmlEncoding.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "platform/plist/Utf8.h"
#include "platform/plist/XmlScalars.h"

namespace vnl::plist {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16BigEndianMark = "\xFE\xFF";
constexpr std::string_view kUtf16LittleEndianMark = "\xFF\xFE";
constexpr std::string_view kDeclarationStart = "<?xml";
constexpr std::string_view kDeclarationEnd = "?>";
constexpr std::uint32_t kFirstHighSurrogate = 0xD800;
constexpr std::uint32_t kFirstLowSurrogate = 0xDC00;
constexpr std::uint32_t kPastLowSurrogate = 0xE000;
constexpr std::uint32_t kSurrogateBase = 0x10000;
constexpr int kSurrogateBits = 10;
constexpr unsigned char kFirstNonAscii = 0x80;

// The value of the encoding pseudo-attribute of a leading XML declaration, or
// empty. A malformed declaration gives empty too: the scanner reports it.
std::string_view declaredEncoding(std::string_view bytes) {
    // Only "<?xml" followed by XML whitespace is a declaration, so a target such as
    // "<?xml-stylesheet" or a bare "<?xml" at the end of the input yields no encoding.
    if (bytes.substr(0, kDeclarationStart.size()) != kDeclarationStart ||
        bytes.size() == kDeclarationStart.size() ||
        !scalars::isXmlSpace(bytes[kDeclarationStart.size()])) {
        return {};
    }
    std::string_view rest = bytes.substr(kDeclarationStart.size());
    // Attributes are read only up to "?>"; without one, find() gives npos and the whole rest is
    // kept.
    rest = rest.substr(0, rest.find(kDeclarationEnd));
    for (;;) {
        while (!rest.empty() && scalars::isXmlSpace(rest.front()))
            rest.remove_prefix(1);
        std::size_t nameEnd = rest.find_first_of(" \t\r\n=");
        if (nameEnd == std::string_view::npos)
            return {};
        std::string_view name = rest.substr(0, nameEnd);
        rest.remove_prefix(nameEnd);
        while (!rest.empty() && scalars::isXmlSpace(rest.front()))
            rest.remove_prefix(1);
        // At least two characters are needed here: the '=' and the opening quote of the value.
        if (rest.size() < 2 || rest.front() != '=')
            return {};
        rest.remove_prefix(1);
        while (!rest.empty() && scalars::isXmlSpace(rest.front()))
            rest.remove_prefix(1);
        if (rest.empty() || (rest.front() != '"' && rest.front() != '\''))
            return {};
        // The value ends at the next quote of the same kind it opened with, so "a'b" inside double
        // quotes stays one value.
        std::size_t close = rest.find(rest.front(), 1);
        if (close == std::string_view::npos)
            return {};
        std::string_view value = rest.substr(1, close - 1);
        // The first attribute with this name wins; others are skipped. Example: version="1.0"
        // encoding="UTF-8" skips version on the first pass and returns UTF-8 on the second.
        if (name == "encoding")
            return value;
        rest.remove_prefix(close + 1);
    }
}

// The error is placed at the line of the last character converted so far, which is where the bad
// unit follows.
ParseError notWellFormed(std::string_view converted) {
    return ParseError{lineAt(converted, converted.size()), "not well-formed (invalid token)"};
}

std::variant<std::string_view, ParseError> fromUtf16(std::string_view bytes, bool bigEndian,
                                                     std::string& storage) {
    storage.clear();
    // A 16-bit unit yields at most three UTF-8 bytes and a surrogate pair (four input bytes)
    // exactly four, so three bytes per unit is enough: a 10-byte input reserves 15.
    storage.reserve(bytes.size() / 2 * 3);
    auto unitAt = [&](std::size_t i) {
        auto first = static_cast<unsigned char>(bytes[i]);
        auto second = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<std::uint32_t>(bigEndian ? first << 8 | second : second << 8 | first);
    };
    // An odd trailing byte is left out of the loop and reported once the loop ends.
    const std::size_t whole = bytes.size() / 2 * 2;
    for (std::size_t i = 0; i < whole; i += 2) {
        std::uint32_t cp = unitAt(i);
        // A low surrogate first, or a high surrogate in the last unit, has no partner.
        if (cp >= kFirstHighSurrogate && cp < kPastLowSurrogate) {
            if (cp >= kFirstLowSurrogate || i + 2 >= whole)
                return notWellFormed(storage);
            std::uint32_t low = unitAt(i + 2);
            if (low < kFirstLowSurrogate || low >= kPastLowSurrogate)
                return notWellFormed(storage);
            // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            cp = kSurrogateBase + ((cp - kFirstHighSurrogate) << kSurrogateBits) +
                 (low - kFirstLowSurrogate);
            i += 2;
        }
        utf8::append(storage, cp);
    }
    if (whole != bytes.size())
        return notWellFormed(storage);
    return std::string_view(storage);
}

std::string_view fromLatin1(std::string_view bytes, std::string& storage) {
    // Each byte of 0x80 or more becomes two UTF-8 bytes and the rest one, so the bytes plus this
    // count is the exact size.
    std::size_t high =
        static_cast<std::size_t>(std::count_if(bytes.begin(), bytes.end(), [](char c) {
            return static_cast<unsigned char>(c) >= kFirstNonAscii;
        }));
    storage.clear();
    storage.reserve(bytes.size() + high);
    for (char c : bytes)
        utf8::append(storage, static_cast<unsigned char>(c));
    return storage;
}

}  // namespace

std::variant<std::string_view, ParseError> documentAsUtf8(std::string_view bytes,
                                                          std::string& storage) {
    // With a UTF-8 mark the text is used in place and storage is left untouched.
    if (bytes.substr(0, kUtf8Mark.size()) == kUtf8Mark)
        return bytes.substr(kUtf8Mark.size());
    if (bytes.substr(0, kUtf16BigEndianMark.size()) == kUtf16BigEndianMark)
        return fromUtf16(bytes.substr(kUtf16BigEndianMark.size()), true, storage);
    if (bytes.substr(0, kUtf16LittleEndianMark.size()) == kUtf16LittleEndianMark)
        return fromUtf16(bytes.substr(kUtf16LittleEndianMark.size()), false, storage);
    // An absent or unreadable declaration counts as UTF-8.
    std::string_view encoding = declaredEncoding(bytes);
    if (encoding.empty() || equalsIgnoringCase(encoding, "UTF-8") ||
        equalsIgnoringCase(encoding, "US-ASCII")) {
        return bytes;
    }
    if (equalsIgnoringCase(encoding, "ISO-8859-1"))
        return fromLatin1(bytes, storage);
    // A UTF-16 name without a byte order mark is refused: the declaration was just read as single
    // bytes, so the document cannot be in the encoding it names.
    if (equalsIgnoringCase(encoding, "UTF-16") || equalsIgnoringCase(encoding, "UTF-16BE") ||
        equalsIgnoringCase(encoding, "UTF-16LE")) {
        return ParseError{1, "encoding specified in XML declaration is incorrect"};
    }
    return ParseError{1, "unknown encoding"};
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    // Only A-Z are folded; every other byte must match exactly, and lengths must be equal first.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) {
                   return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
               };
               return lower(x) == lower(y);
           });
}

int lineAt(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    std::size_t line = 1;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')))
            ++line;
    }
    // Clamped so a huge line count still fits in int.
    return static_cast<int>(std::min<std::size_t>(line, INT_MAX));
}

}  // namespace vnl::plist
