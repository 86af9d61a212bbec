/*
 * Implements the UTF-16-counted text helpers on one decoder, characterAt, which reports how many
 * bytes the next UTF-8 character spans and how many UTF-16 units it needs. utf16Length, cutToUtf16
 * and toCodePoints all step through text with it, so they agree on how malformed bytes split;
 * fromCodePoints encodes the other way, and hex2 and fillFormat format values for descriptions.
 */
#include "app/model/VNLText.h"

#include <cstdio>
#include <vector>

namespace vnl::app {
namespace {

// Length in bytes and in UTF-16 units of the character at the start of `text`;
// a byte that does not start valid UTF-8 counts as one unit on its own.
struct Character {
    std::size_t bytes;
    std::size_t units;
};

// Classifies the lead byte by its high bits: 0xxxxxxx one byte, 110xxxxx two, 1110xxxx three,
// 11110xxx four; any other lead, such as a lone continuation byte, gives length 0. The text must
// not be empty.
Character characterAt(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = lead < 0x80           ? 1
                         : (lead >> 5) == 0x6  ? 2
                         : (lead >> 4) == 0xE  ? 3
                         : (lead >> 3) == 0x1E ? 4
                                               : 0;
    // A bad lead or a sequence cut off by the end of the text counts as one byte and one unit, so
    // every caller's loop still advances.
    if (length == 0 || length > text.size())
        return {1, 1};
    for (std::size_t i = 1; i < length; ++i) {
        // Each following byte must be a 10xxxxxx continuation; e.g. E2 41 fails at the second byte
        // and only E2 is consumed.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            return {1, 1};
    }
    // Only four-byte characters lie beyond the basic plane and take a surrogate pair, two UTF-16
    // units.
    return {length, length == 4 ? 2u : 1u};
}

}  // namespace

std::size_t utf16Length(std::string_view text) {
    std::size_t units = 0;
    while (!text.empty()) {
        const Character c = characterAt(text);
        units += c.units;
        text.remove_prefix(c.bytes);
    }
    return units;
}

std::string cutToUtf16(std::string_view text, std::size_t units) {
    std::size_t used = 0;
    std::size_t bytes = 0;
    while (bytes < text.size()) {
        const Character c = characterAt(text.substr(bytes));
        // Stops before a character that would overflow; e.g. with units 3 and "ab" followed by a
        // four-byte emoji, used is 2 and 2 + 2 > 3, so the result is "ab".
        if (used + c.units > units)
            break;
        used += c.units;
        bytes += c.bytes;
    }
    return std::string(text.substr(0, bytes));
}

std::string padOrCutToUtf16(std::string_view text, std::size_t units) {
    std::string result = cutToUtf16(text, units);
    // Cannot underflow, since the cut is at most units long; in the example above one blank is
    // added, giving "ab ".
    result.append(units - utf16Length(result), ' ');
    return result;
}

std::u32string toCodePoints(std::string_view text) {
    std::u32string result;
    while (!text.empty()) {
        const Character c = characterAt(text);
        auto lead = static_cast<unsigned char>(text[0]);
        // A one-byte result, ASCII or an invalid byte, is taken as its own value, so 0xFF becomes
        // U+00FF.
        char32_t point = lead;
        if (c.bytes > 1) {
            point = lead & (0x7F >> c.bytes);
            for (std::size_t i = 1; i < c.bytes; ++i) {
                // Each continuation byte adds its low six bits; e.g. C3 A9 gives (0x03 << 6) |
                // 0x29 = 0xE9.
                point = (point << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
            }
        }
        result += point;
        text.remove_prefix(c.bytes);
    }
    return result;
}

std::string fromCodePoints(std::u32string_view text) {
    std::string result;
    for (char32_t point : text) {
        // Standard UTF-8 by range: below 0x80 one byte, below 0x800 two, below 0x10000 three,
        // otherwise four; e.g. U+00E9 gives C3 A9.
        if (point < 0x80) {
            result += static_cast<char>(point);
        } else if (point < 0x800) {
            result += static_cast<char>(0xC0 | (point >> 6));
            result += static_cast<char>(0x80 | (point & 0x3F));
        } else if (point < 0x10000) {
            result += static_cast<char>(0xE0 | (point >> 12));
            result += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
            result += static_cast<char>(0x80 | (point & 0x3F));
        } else {
            result += static_cast<char>(0xF0 | (point >> 18));
            result += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
            result += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
            result += static_cast<char>(0x80 | (point & 0x3F));
        }
    }
    return result;
}

std::string hex2(std::uint8_t byte) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%.2x", static_cast<unsigned>(byte));
    return digits;
}

std::string fillFormat(std::string_view format, std::initializer_list<FormatArgument> arguments) {
    const std::vector<FormatArgument> args(arguments);
    std::size_t next = 0;
    std::string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        const std::string_view rest = format.substr(i + 1);
        // "%%" emits one percent sign and skips the second.
        if (rest.starts_with("%")) {
            out += '%';
            i += 1;
        } else if (rest.starts_with("@") || rest.starts_with(".0f")) {
            // A placeholder with no argument left prints nothing yet still advances next.
            if (next < args.size()) {
                // The argument's kind, not the placeholder, decides the output: a text under
                // "%.0f" prints the text, a number under "%@" prints the rounded number.
                if (const auto* text = std::get_if<std::string_view>(&args[next])) {
                    out += *text;
                } else {
                    char number[64];
                    std::snprintf(number, sizeof number, "%.0f", std::get<double>(args[next]));
                    out += number;
                }
            }
            ++next;
            i += rest.starts_with("@") ? 1 : 3;
        } else {
            // Any other '%', a trailing one included, is copied as it is and the following
            // character is handled on the next pass; e.g. "5%x" stays "5%x".
            out += '%';
        }
    }
    return out;
}

}  // namespace vnl::app
