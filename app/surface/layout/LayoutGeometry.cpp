/*
 * Parses the compact text forms by reducing a text to a shape, its punctuation with each number
 * turned into '#', and comparing that shape with the one each form expects. The numbers come back
 * in order, and each parser range-checks them. The file also gives rectangles containment and
 * translation.
 */
#include "app/surface/layout/LayoutGeometry.h"

#include <charconv>
#include <cstdlib>
#include <string>

namespace vnl::surface {

namespace {

// The shape of a text with every number replaced by '#' and blanks removed,
// and the numbers in order; nullopt when a number is malformed or too large.
struct Shape {
    std::string pattern;
    std::vector<int> numbers;
};

std::optional<Shape> shapeOf(std::string_view text) {
    Shape shape;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        // Blanks are dropped, so spacing never affects the shape.
        if (c == ' ' || c == '\t') {
            ++i;
            continue;
        }
        // A '-' counts as a sign only right before a digit; in "- 5" the '-' stays in the pattern,
        // so the match fails.
        const bool startsNumber =
            (c >= '0' && c <= '9') ||
            (c == '-' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9');
        if (!startsNumber) {
            shape.pattern.push_back(c);
            ++i;
            continue;
        }
        long value = 0;
        const auto [end, error] =
            std::from_chars(text.data() + i, text.data() + text.size(), value);
        // from_chars reports overlong values as an error, and anything past the limit is refused
        // as well: "{100001, 0}" gives nullopt.
        if (error != std::errc{} || std::labs(value) > kLayoutCoordinateLimit) {
            return std::nullopt;
        }
        shape.numbers.push_back(static_cast<int>(value));
        shape.pattern.push_back('#');
        // Parsing resumes after the last digit from_chars consumed, so "12,3" yields 12 and 3.
        i = static_cast<std::size_t>(end - text.data());
    }
    return shape;
}

std::optional<std::vector<int>> numbersMatching(std::string_view text, std::string_view pattern) {
    auto shape = shapeOf(text);
    // "{{10, -5}, {30, 40}}" has the shape {{#,#},{#,#}} and the numbers 10, -5, 30, 40.
    if (!shape || shape->pattern != pattern) {
        return std::nullopt;
    }
    return std::move(shape->numbers);
}

}  // namespace

bool LayoutRect::contains(const LayoutRect& inner) const {
    // Edges are inclusive, so a rectangle contains itself.
    return inner.origin.x >= origin.x && inner.origin.y >= origin.y && inner.right() <= right() &&
           inner.bottom() <= bottom();
}

LayoutRect LayoutRect::translated(LayoutPoint by) const {
    return {{origin.x + by.x, origin.y + by.y}, size};
}

std::optional<LayoutRect> parseLayoutRect(std::string_view text) {
    const auto n = numbersMatching(text, "{{#,#},{#,#}}");
    // Only the width and height must be non-negative; the origin may be negative.
    if (!n || (*n)[2] < 0 || (*n)[3] < 0) {
        return std::nullopt;
    }
    return LayoutRect{{(*n)[0], (*n)[1]}, {(*n)[2], (*n)[3]}};
}

std::optional<LayoutSize> parseLayoutSize(std::string_view text) {
    const auto n = numbersMatching(text, "{#,#}");
    if (!n || (*n)[0] < 0 || (*n)[1] < 0) {
        return std::nullopt;
    }
    return LayoutSize{(*n)[0], (*n)[1]};
}

std::optional<LayoutGrid> parseLayoutGrid(std::string_view text) {
    const auto n = numbersMatching(text, "{#,#}");
    // A grid needs at least one row and one column.
    if (!n || (*n)[0] < 1 || (*n)[1] < 1) {
        return std::nullopt;
    }
    return LayoutGrid{(*n)[0], (*n)[1]};
}

std::optional<LayoutRepeat> parseLayoutRepeat(std::string_view text) {
    const auto n = numbersMatching(text, "{#,{#,#}}");
    // The count must be at least 1; the step may go in any direction.
    if (!n || (*n)[0] < 1) {
        return std::nullopt;
    }
    return LayoutRepeat{(*n)[0], {(*n)[1], (*n)[2]}};
}

std::optional<std::vector<std::int64_t>> parseLayoutTagList(std::string_view text) {
    auto shape = shapeOf(text);
    // Only numbers may remain: "0 6" has the shape ## and passes, while "0,6" has #,# and fails;
    // an empty text gives an empty list.
    if (!shape || shape->pattern.find_first_not_of('#') != std::string::npos) {
        return std::nullopt;
    }
    return std::vector<std::int64_t>(shape->numbers.begin(), shape->numbers.end());
}

}  // namespace vnl::surface
