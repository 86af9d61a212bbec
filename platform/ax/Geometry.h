#pragma once
// Screen geometry of accessible elements: global coordinates with the origin
// at the top left of the screen, y growing downwards, in pixels.

namespace vnl::ax {

struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
};

}  // namespace vnl::ax
