/*
 * Converts the text of plist scalar elements into values: signed 64-bit integers in decimal or 0x
 * hex, doubles read with from_chars (with overflow turned into infinity or zero), base64 bytes,
 * and UTC timestamps as seconds from 2001-01-01. Each parser returns a status and writes its
 * result through an out-parameter. Most parsers first strip XML whitespace at both ends with
 * trimmed(). decodeBase64 instead skips whitespace anywhere, after a first pass that checks the
 * text and counts digits so the output is sized once. shortened() and quoted() cap offending text
 * at 40 characters for error messages.
 */
#include "platform/plist/XmlScalars.h"

#include <charconv>
#include <chrono>
#include <climits>
#include <limits>

namespace vnl::plist::scalars {

// True for empty text too, since the loop then never runs.
bool isAllSpace(std::string_view text) {
    for (char c : text) {
        if (!isXmlSpace(c))
            return false;
    }
    return true;
}

// Returns a narrower view of the same characters, so nothing is copied; text made only of
// whitespace comes back empty.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isXmlSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isXmlSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string shortened(std::string_view text) {
    // Example: a 50-character value gives its first 40 characters plus "...", 43 in all; a value
    // of exactly 40 is returned whole.
    constexpr std::size_t kShown = 40;
    std::string out(text.substr(0, kShown));
    if (text.size() > kShown)
        out += "...";
    return out;
}

std::string quoted(std::string_view text) {
    return '"' + shortened(text) + '"';
}

IntegerStatus parseInteger(std::string_view text, std::int64_t& out) {
    // The sign is taken before the 0x prefix, so "-0x10" gives -16. "0x-10" and "+-5" are Bad,
    // because from_chars on an unsigned type accepts no sign. out is written only on Ok.
    std::string_view s = trimmed(text);
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    int base = 10;
    if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    }
    if (s.empty())
        return IntegerStatus::Bad;
    // Read as unsigned so that the magnitude of the most negative value, 2^63, still fits before
    // the range checks.
    std::uint64_t magnitude = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude, base);
    if (ec == std::errc::result_out_of_range)
        return IntegerStatus::OutOfRange;
    // Trailing characters make the text Bad rather than a shorter number: "12ab" stops at 'a'.
    if (ec != std::errc() || end != s.data() + s.size())
        return IntegerStatus::Bad;
    constexpr std::uint64_t kMaxPositive = std::numeric_limits<std::int64_t>::max();
    if (negative) {
        // A negative value may reach one past the positive limit. "-9223372036854775808" has
        // magnitude max+1 and is set to the minimum directly, since negating it as a signed 64-bit
        // value would overflow.
        if (magnitude > kMaxPositive + 1)
            return IntegerStatus::OutOfRange;
        out = magnitude == kMaxPositive + 1 ? std::numeric_limits<std::int64_t>::min()
                                            : -static_cast<std::int64_t>(magnitude);
    } else {
        if (magnitude > kMaxPositive)
            return IntegerStatus::OutOfRange;
        out = static_cast<std::int64_t>(magnitude);
    }
    return IntegerStatus::Ok;
}

namespace {

// from_chars reports overflow and total underflow without a value; other
// readers give infinity and zero there, so do the same. The decimal order of
// magnitude tells which of the two it was.
double outOfRangeReal(std::string_view s) {
    // order is the decimal position of the first nonzero digit: "123.4" gives 2 and "0.001" gives
    // -3. Zeros before the first nonzero digit and ahead of the point do not count.
    bool negative = !s.empty() && s.front() == '-';
    if (negative)
        s.remove_prefix(1);
    long order = 0;
    bool seenDigit = false;
    bool afterPoint = false;
    std::size_t i = 0;
    for (; i < s.size() && s[i] != 'e' && s[i] != 'E'; ++i) {
        if (s[i] == '.') {
            afterPoint = true;
        } else if (!seenDigit && s[i] == '0') {
            if (afterPoint)
                --order;
        } else if (!seenDigit) {
            seenDigit = true;
            if (afterPoint)
                --order;
        } else if (!afterPoint) {
            ++order;
        }
    }
    long exponent = 0;
    // Only an 'e' with something after it has an exponent; parseReal already required the whole
    // text to parse. An exponent too large for long is clamped to half of LONG_MAX, so order +
    // exponent cannot overflow and keeps its sign.
    if (i + 1 < s.size()) {
        std::string_view e = s.substr(i + 1);
        bool expNegative = e.front() == '-';
        if (e.front() == '-' || e.front() == '+')
            e.remove_prefix(1);
        auto [end, ec] = std::from_chars(e.data(), e.data() + e.size(), exponent);
        if (ec == std::errc::result_out_of_range)
            exponent = LONG_MAX / 2;
        if (expNegative)
            exponent = -exponent;
    }
    // Only the sign of order + exponent matters: "1.5e400" gives 0 + 400, so infinity; "0.01e-400"
    // gives -2 - 400, so zero.
    double magnitude = order + exponent >= 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -magnitude : magnitude;
}

}  // namespace

bool parseReal(std::string_view text, double& out) {
    std::string_view s = trimmed(text);
    // from_chars takes '-' but not '+', so a single leading '+' is dropped here; a second sign
    // after it is refused, as in "+-1".
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        if (!s.empty() && (s.front() == '-' || s.front() == '+'))
            return false;
    }
    if (s.empty())
        return false;
    // The general format also reads "nan", "inf" and "infinity", in any letter case.
    auto [end, ec] =
        std::from_chars(s.data(), s.data() + s.size(), out, std::chars_format::general);
    // The end check comes before the range check, so out-of-range text still has to be consumed
    // whole. On false, out may already hold the value of a valid prefix, such as the 1.5 of
    // "1.5x", so callers must ignore out on false.
    if (end != s.data() + s.size())
        return false;
    if (ec == std::errc::result_out_of_range) {
        out = outOfRangeReal(s);
        return true;
    }
    return ec == std::errc();
}

namespace {

// These markers sit above every digit value 0..63 and descend in order, so the single test v >=
// kBase64Pad catches padding, whitespace and stray bytes together.
constexpr std::uint8_t kNotBase64 = 0xFF;
constexpr std::uint8_t kBase64Space = 0xFE;
constexpr std::uint8_t kBase64Pad = 0xFD;
constexpr int kDigitsPerGroup = 4;
constexpr int kBitsPerDigit = 6;

// Built at compile time. Each byte maps to its 6-bit digit value or to one of the markers; any
// byte outside the alphabet, the four XML spaces and '=' is kNotBase64.
struct Base64Table {
    std::uint8_t values[256];
    constexpr Base64Table() : values() {
        for (auto& v : values)
            v = kNotBase64;
        const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (std::uint8_t i = 0; i < 64; ++i)
            values[static_cast<unsigned char>(alphabet[i])] = i;
        values[static_cast<unsigned char>(' ')] = kBase64Space;
        values[static_cast<unsigned char>('\t')] = kBase64Space;
        values[static_cast<unsigned char>('\n')] = kBase64Space;
        values[static_cast<unsigned char>('\r')] = kBase64Space;
        values[static_cast<unsigned char>('=')] = kBase64Pad;
    }
};
constexpr Base64Table kBase64;

// Checks the text and counts its base64 digits.
bool countBase64Digits(std::string_view text, std::size_t& digits) {
    digits = 0;
    int pads = 0;
    for (char ch : text) {
        std::uint8_t v = kBase64.values[static_cast<unsigned char>(ch)];
        if (v == kBase64Space)
            continue;
        if (v == kBase64Pad) {
            ++pads;
            continue;
        }
        // A digit after any '=' fails, but whitespace after it is still skipped above.
        if (v == kNotBase64 || pads > 0)
            return false;
        ++digits;
    }
    const auto partial = static_cast<int>(digits % kDigitsPerGroup);
    // One leftover digit holds only 6 bits, less than a byte, so it can never be valid.
    if (partial == 1)
        return false;
    // Padding must bring the last group to exactly four: 6 digits (2 left over) need two '=' and 7
    // need one. 8 digits followed by '=' fail, as does "AB===".
    return pads == 0 || (partial != 0 && partial + pads == kDigitsPerGroup);
}

bool readDigits(std::string_view s, std::size_t at, std::size_t count, int& out) {
    // The caller keeps at + count within s; parseDate checks the length first.
    out = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

}  // namespace

bool decodeBase64(std::string_view text, std::vector<std::uint8_t>& out) {
    std::size_t digits = 0;
    if (!countBase64Digits(text, digits))
        return false;
    const std::size_t partial = digits % kDigitsPerGroup;
    // Each full group gives 3 bytes, a leftover of 2 digits gives 1 byte and a leftover of 3 gives
    // 2. Example: 6 digits give 3 + 1 = 4 bytes.
    out.resize(digits / kDigitsPerGroup * 3 + (partial == 0 ? 0 : partial - 1));
    std::uint32_t bits = 0;
    int count = 0;  // digits in the current group
    std::size_t at = 0;
    for (char ch : text) {
        std::uint8_t v = kBase64.values[static_cast<unsigned char>(ch)];
        // Skips whitespace and padding; stray bytes were already refused by countBase64Digits.
        if (v >= kBase64Pad)
            continue;
        bits = (bits << kBitsPerDigit) | v;
        if (++count == kDigitsPerGroup) {
            out[at++] = static_cast<std::uint8_t>(bits >> 16);
            out[at++] = static_cast<std::uint8_t>(bits >> 8);
            out[at++] = static_cast<std::uint8_t>(bits);
            bits = 0;
            count = 0;
        }
    }
    // Two leftover digits are 12 bits: the top 8 form one byte and the low 4 are dropped. Three
    // are 18 bits: shifts of 10 and 2 give two bytes, the cast keeping the low 8 bits of each, and
    // the low 2 bits are dropped.
    if (count == 2) {
        out[at] = static_cast<std::uint8_t>(bits >> 4);
    } else if (count == 3) {
        out[at] = static_cast<std::uint8_t>(bits >> 10);
        out[at + 1] = static_cast<std::uint8_t>(bits >> 2);
    }
    return true;
}

bool parseDate(std::string_view text, double& out) {
    std::string_view s = trimmed(text);
    // Only this exact 20-character form is read: no fractional seconds and no offset other than Z.
    if (s.size() != 20 || s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' ||
        s[16] != ':' || s[19] != 'Z') {
        return false;
    }
    int y, mo, d, h, mi, se;
    if (!readDigits(s, 0, 4, y) || !readDigits(s, 5, 2, mo) || !readDigits(s, 8, 2, d) ||
        !readDigits(s, 11, 2, h) || !readDigits(s, 14, 2, mi) || !readDigits(s, 17, 2, se)) {
        return false;
    }
    using namespace std::chrono;
    year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    // ymd.ok() refuses days that do not exist, such as February 30, or February 29 in a non-leap
    // year; year 0 and a 60th second are refused as well.
    if (y < 1 || !ymd.ok() || h > 23 || mi > 59 || se > 59)
        return false;
    constexpr sys_days kReference = sys_days{year{2001} / January / 1};
    // Dates before the reference come out negative: 2000-12-31T00:00:00Z gives -86400, and
    // 2001-01-02T00:00:01Z gives 86401.
    auto days = (sys_days{ymd} - kReference).count();
    out = static_cast<double>(days * 86400LL + h * 3600LL + mi * 60LL + se);
    return true;
}

}  // namespace vnl::plist::scalars
