#pragma once
// UTF-8 checks shared by the XML reader and writer.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vnl::plist::utf8 {

// A UTF-8 sequence at the start of s: its length (0 when it is not valid
// UTF-8, counting surrogates and overlong forms as invalid), its code point
// and whether XML 1.0 allows the character.
struct Sequence {
    std::size_t length;
    bool xmlChar;
    std::uint32_t codePoint = 0;
};

Sequence sequenceAt(std::string_view s);

// Whether XML 1.0 allows the code point anywhere in a document.
constexpr bool isXmlChar(std::uint32_t cp) {
    return cp == '\t' || cp == '\n' || cp == '\r' || (cp >= 0x20 && cp <= 0xD7FF) ||
           (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
}

// Appends the UTF-8 form of a code point below 0x110000.
void append(std::string& out, std::uint32_t cp);

}  // namespace vnl::plist::utf8
