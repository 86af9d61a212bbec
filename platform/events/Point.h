#pragma once

#include <cmath>

namespace vnl::events {

// A global screen point: origin at the top left of the main screen, y growing
// downwards, in pixels. On X that is the root window's origin, from which
// every X client and the accessibility layer measure too. Doubles, because callers compute
// sub-pixel steps that must add up before they are rounded.
struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

// The pixel a coordinate lands on: the nearest whole one, halves away from
// zero, as the event backends round every point they post.
inline double wholePixel(double coordinate) {
    return std::round(coordinate);
}

inline Point wholePixels(Point point) {
    return {wholePixel(point.x), wholePixel(point.y)};
}

}  // namespace vnl::events
