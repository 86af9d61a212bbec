/*
 * Compares version texts by splitting each at dots and walking the parts in pairs, where the first
 * unequal pair decides. Two numeric parts compare by their digits at any length, and a numeric
 * part beats a non-numeric one. Two non-numeric parts go character by character through
 * compareVersionStage. When one text has parts left over, its first extra part decides: numeric
 * makes it newer, anything else older.
 */
#include "app/shell/install/VersionComparison.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace vnl::shell {

namespace {

// Every comparison returns exactly one of these three values, never a magnitude.
constexpr std::int64_t kOlder = -1;
constexpr std::int64_t kSame = 0;
constexpr std::int64_t kNewer = 1;
constexpr char kSeparator = '.';
constexpr int kDecimal = 10;

// Development stages from oldest to newest.
constexpr std::array<char, 4> kStages = {'c', 'd', 'a', 'b'};

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Splits at every dot and keeps empty parts: "1..2" gives "1", "", "2"; "1." gives "1" and ""; an
// empty text gives one empty part.
std::vector<std::string_view> partsOf(std::string_view text) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = text.find(kSeparator, start);
        parts.push_back(text.substr(start, dot == std::string_view::npos ? dot : dot - start));
        if (dot == std::string_view::npos) {
            return parts;
        }
        start = dot + 1;
    }
}

// An empty part counts as numeric, since all_of holds on an empty range.
bool isNumeric(std::string_view part) {
    return std::ranges::all_of(part, isDigit);
}

// Numbers of any length compare by their digits: without leading zeros the
// longer one is larger, and equal lengths compare as text.
std::int64_t compareNumbers(std::string_view first, std::string_view second) {
    // Drops leading zeros, so "007" equals "7", and an all-zero part becomes empty, so "00" equals
    // "".
    const auto significant = [](std::string_view digits) {
        const std::size_t start = digits.find_first_not_of('0');
        return start == std::string_view::npos ? std::string_view() : digits.substr(start);
    };
    first = significant(first);
    second = significant(second);
    if (first.size() != second.size()) {
        return first.size() > second.size() ? kNewer : kOlder;
    }
    const int order = first.compare(second);
    return order == 0 ? kSame : (order > 0 ? kNewer : kOlder);
}

std::optional<std::size_t> stageRank(char c) {
    // Upper-case letters are lowered by hand so 'B' ranks as 'b'; the index into kStages is the
    // rank.
    const char lower = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    const auto found = std::ranges::find(kStages, lower);
    return found == kStages.end()
               ? std::nullopt
               : std::optional(static_cast<std::size_t>(found - kStages.begin()));
}

}  // namespace

bool VersionComparison::scanForIntValue(std::string_view part, std::int64_t& value) {
    if (!isNumeric(part)) {
        return false;
    }
    std::int64_t scanned = 0;
    for (char c : part) {
        const std::int64_t digit = c - '0';
        // Tests before multiplying, so once another digit would pass the 64-bit limit the value
        // stops at the maximum instead of wrapping.
        if (scanned > (std::numeric_limits<std::int64_t>::max() - digit) / kDecimal) {
            scanned = std::numeric_limits<std::int64_t>::max();
            break;
        }
        scanned = scanned * kDecimal + digit;
    }
    value = scanned;
    return true;
}

std::int64_t VersionComparison::compareVersionStage(std::string_view first,
                                                    std::string_view second) {
    const std::size_t shorter = std::min(first.size(), second.size());
    for (std::size_t i = 0; i < shorter; ++i) {
        const char p = first[i];
        const char q = second[i];
        if (p == q) {
            continue;
        }
        // A digit beats a letter at the same place: "1a" is newer than "ab".
        if (isDigit(p) != isDigit(q)) {
            return isDigit(p) ? kNewer : kOlder;
        }
        if (isDigit(p)) {
            return p > q ? kNewer : kOlder;
        }
        // A character outside the stage list loses whatever the other side holds; when both are
        // outside it the first loses. Between stages, 'b' against 'a' compares ranks 3 and 2 and
        // is newer.
        const auto pRank = stageRank(p);
        if (!pRank) {
            return kOlder;
        }
        const auto qRank = stageRank(q);
        if (!qRank) {
            return kNewer;
        }
        return *pRank > *qRank ? kNewer : kOlder;
    }
    return kSame;
}

std::int64_t VersionComparison::compareVersionString(std::string_view first,
                                                     std::string_view second) {
    if (first == second) {
        return kSame;
    }
    const std::vector<std::string_view> a = partsOf(first);
    const std::vector<std::string_view> b = partsOf(second);
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (a[i] == b[i]) {
            continue;
        }
        // scanForIntValue serves only as the numeric test here; compareNumbers then handles
        // numbers too long for 64 bits.
        std::int64_t ignored = 0;
        const bool aNumeric = scanForIntValue(a[i], ignored);
        const bool bNumeric = scanForIntValue(b[i], ignored);
        std::int64_t result = kSame;
        if (aNumeric && bNumeric) {
            result = compareNumbers(a[i], b[i]);
        } else if (aNumeric != bNumeric) {
            result = aNumeric ? kNewer : kOlder;
        } else {
            result = compareVersionStage(a[i], b[i]);
        }
        if (result != kSame) {
            return result;
        }
    }
    // "1.5.1" against "1.5" is newer and "1.5.b" against "1.5" older; the next test is the same
    // rule with the answers swapped.
    if (a.size() > b.size()) {
        return isNumeric(a[common]) ? kNewer : kOlder;
    }
    if (b.size() > a.size()) {
        return isNumeric(b[common]) ? kOlder : kNewer;
    }
    return kSame;
}

}  // namespace vnl::shell
