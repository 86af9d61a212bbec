#pragma once
// Geometry of a window layout in logical pixels, origin at the top-left corner,
// y growing downwards, and the compact text forms a layout writes it in:
// rectangles "{{x, y}, {w, h}}", sizes "{w, h}", grids "{rows, columns}",
// repeats "{count, {dx, dy}}" and tag lists "0 6".

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace vnl::surface {

struct LayoutPoint {
    int x = 0;
    int y = 0;
    bool operator==(const LayoutPoint&) const = default;
};

struct LayoutSize {
    int width = 0;
    int height = 0;
    bool operator==(const LayoutSize&) const = default;
};

struct LayoutRect {
    LayoutPoint origin;
    LayoutSize size;

    int right() const { return origin.x + size.width; }
    int bottom() const { return origin.y + size.height; }
    bool contains(const LayoutRect& inner) const;
    LayoutRect translated(LayoutPoint by) const;
    bool operator==(const LayoutRect&) const = default;
};

struct LayoutGrid {
    int rows = 1;
    int columns = 1;
    int cellCount() const { return rows * columns; }
    bool operator==(const LayoutGrid&) const = default;
};

// A view written once and placed `count` times, each copy `step` further on.
struct LayoutRepeat {
    int count = 1;
    LayoutPoint step;
};

// Each parser refuses anything but its exact form, negative sizes and numbers
// beyond kLayoutCoordinateLimit.
inline constexpr int kLayoutCoordinateLimit = 100000;

std::optional<LayoutRect> parseLayoutRect(std::string_view text);
std::optional<LayoutSize> parseLayoutSize(std::string_view text);
std::optional<LayoutGrid> parseLayoutGrid(std::string_view text);
std::optional<LayoutRepeat> parseLayoutRepeat(std::string_view text);
std::optional<std::vector<std::int64_t>> parseLayoutTagList(std::string_view text);

}  // namespace vnl::surface
