/*
 * Reads and writes GVariant's text for an array of strings. read accepts an optional "@as"
 * annotation, then a bracketed, comma-separated list of single- or double-quoted strings, with
 * whitespace allowed before each token. It yields nothing for anything else, trailing text
 * included. write quotes each entry as GVariant prints it. names, with and without all go through
 * read; with and without rewrite through write only when the list actually changes, and otherwise
 * hand back the input text untouched.
 */
#include "platform/gnome/EnabledExtensionList.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>

#include "platform/plist/Utf8.h"

namespace vnl::gnome {
namespace {

constexpr std::string_view kEmpty = "@as []";
constexpr std::string_view kTypeAnnotation = "@as";
constexpr std::string_view kSeparator = ", ";
constexpr std::string_view kSpaces = " \t\n\r\f\v";
constexpr char32_t kLastCodePoint = 0x10FFFF;
constexpr char32_t kFirstSurrogate = 0xD800;
constexpr char32_t kLastSurrogate = 0xDFFF;
constexpr int kShortUnicodeDigits = 4;
constexpr int kLongUnicodeDigits = 8;
constexpr int kHexBase = 16;
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7F;

// GVariant's one-letter escapes and the characters they stand for.
constexpr std::array<std::pair<char, char>, 7> kEscapes = {{
    {'a', '\a'},
    {'b', '\b'},
    {'f', '\f'},
    {'n', '\n'},
    {'r', '\r'},
    {'t', '\t'},
    {'v', '\v'},
}};

void skipSpaces(std::string_view& rest) {
    const auto first = rest.find_first_not_of(kSpaces);
    rest.remove_prefix(first == std::string_view::npos ? rest.size() : first);
}

bool take(std::string_view& rest, char wanted) {
    skipSpaces(rest);
    if (rest.empty() || rest.front() != wanted) {
        return false;
    }
    rest.remove_prefix(1);
    return true;
}

std::optional<char32_t> hexCodePoint(std::string_view& rest, int digits) {
    const auto count = static_cast<std::size_t>(digits);
    std::uint32_t code = 0;
    if (rest.size() < count ||
        std::from_chars(rest.data(), rest.data() + count, code, kHexBase).ptr !=
            rest.data() + count) {
        return std::nullopt;
    }
    rest.remove_prefix(count);
    if (code == 0 || code > kLastCodePoint || (code >= kFirstSurrogate && code <= kLastSurrogate)) {
        return std::nullopt;
    }
    return static_cast<char32_t>(code);
}

// The character after a backslash, appended to `value`; false for an
// escape GVariant refuses. A GVariant string holds no NUL, escaped or not.
bool unescape(std::string_view& rest, std::string& value) {
    if (rest.empty() || rest.front() == '\0') {
        return false;
    }
    const char escaped = rest.front();
    rest.remove_prefix(1);
    if (escaped == 'u' || escaped == 'U') {
        const auto code =
            hexCodePoint(rest, escaped == 'u' ? kShortUnicodeDigits : kLongUnicodeDigits);
        if (!code) {
            return false;
        }
        plist::utf8::append(value, *code);
        return true;
    }
    // Any other character stands for itself, which covers \\, \' and \" as well as unknown
    // letters: \q gives q.
    const auto* known = std::ranges::find(kEscapes, escaped, &std::pair<char, char>::first);
    value += known != kEscapes.end() ? known->second : escaped;
    return true;
}

// A string in single or double quotes.
std::optional<std::string> readString(std::string_view& rest) {
    skipSpaces(rest);
    if (rest.empty() || (rest.front() != '\'' && rest.front() != '"')) {
        return std::nullopt;
    }
    const char quote = rest.front();
    rest.remove_prefix(1);
    std::string value;
    while (!rest.empty()) {
        const char c = rest.front();
        rest.remove_prefix(1);
        if (c == quote) {
            return value;
        }
        // A raw NUL fails the string. After a backslash, unescape has already appended the result,
        // so the backslash itself is not added below.
        if (c == '\0' || (c == '\\' && !unescape(rest, value))) {
            return std::nullopt;
        }
        if (c != '\\') {
            value += c;
        }
    }
    // The text ended before the closing quote.
    return std::nullopt;
}

// As GVariant prints it: in single quotes, or in double quotes when only
// those need no escape.
std::string quoted(std::string_view value) {
    const bool single = value.find('\'') != std::string_view::npos;
    const bool doubled = value.find('"') != std::string_view::npos;
    // Double quotes are chosen only when the value holds a single quote and no double quote: b'c
    // prints as "b'c", while a value with both prints in single quotes with its ' escaped.
    const char quote = single && !doubled ? '"' : '\'';
    std::string out(1, quote);
    for (const char c : value) {
        const auto* known = std::ranges::find(kEscapes, c, &std::pair<char, char>::second);
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\' || c == quote) {
            out += '\\';
            out += c;
        } else if (known != kEscapes.end()) {
            out += '\\';
            out += known->first;
        } else if (byte < kFirstPrintable || byte == kDelete) {
            std::array<char, 8> escape{};
            std::snprintf(escape.data(), escape.size(), "\\u%04x", byte);
            out += escape.data();
        } else {
            out += c;
        }
    }
    out += quote;
    return out;
}

}  // namespace

std::optional<std::vector<std::string>> EnabledExtensionList::read(std::string_view text) {
    std::string_view rest = text;
    skipSpaces(rest);
    if (rest.starts_with(kTypeAnnotation)) {
        rest.remove_prefix(kTypeAnnotation.size());
    }
    if (!take(rest, '[')) {
        return std::nullopt;
    }
    std::vector<std::string> entries;
    // An immediate ']' is the empty list. Otherwise each comma must be followed by another string,
    // so a trailing comma as in ['a',] fails.
    if (!take(rest, ']')) {
        do {
            auto entry = readString(rest);
            // A 4097th entry fails the whole read rather than cutting the list short.
            if (!entry || entries.size() >= kMaxEntries) {
                return std::nullopt;
            }
            entries.push_back(std::move(*entry));
        } while (take(rest, ','));
        if (!take(rest, ']')) {
            return std::nullopt;
        }
    }
    skipSpaces(rest);
    // Anything but whitespace after the closing bracket makes the text no list.
    if (!rest.empty()) {
        return std::nullopt;
    }
    return entries;
}

std::string EnabledExtensionList::write(const std::vector<std::string>& entries) {
    if (entries.empty()) {
        return std::string(kEmpty);
    }
    std::string text = "[";
    for (const std::string& entry : entries) {
        // Only the opening bracket is there before the first entry, so the separator goes only
        // between entries.
        if (text.size() > 1) {
            text += kSeparator;
        }
        text += quoted(entry);
    }
    return text + "]";
}

bool EnabledExtensionList::names(std::string_view list, std::string_view uuid) {
    const auto entries = read(list);
    // Whole entries are compared, so an entry that merely contains uuid does not count; unreadable
    // text counts as not naming it.
    return entries && std::ranges::find(*entries, uuid) != entries->end();
}

std::string EnabledExtensionList::with(std::string_view list, std::string_view uuid) {
    auto entries = read(list);
    if (!entries || std::ranges::find(*entries, uuid) != entries->end()) {
        // Returning the text as given keeps its formatting when nothing changes.
        return std::string(list);
    }
    entries->emplace_back(uuid);
    return write(*entries);
}

std::string EnabledExtensionList::without(std::string_view list, std::string_view uuid) {
    auto entries = read(list);
    // std::erase removes every equal entry, so duplicates of uuid all go; when none was there, the
    // text is kept as it was.
    if (!entries || std::erase(*entries, uuid) == 0) {
        return std::string(list);
    }
    return write(*entries);
}

}  // namespace vnl::gnome
