#pragma once
// Turns scroll amounts in pixels into whole wheel clicks, one axis.
//
// X knows scrolling only as wheel clicks (buttons 4 to 7), and toolkits scroll
// a few lines per click. Ten pixels make one click: about one text line, so a
// surface control that scrolls a line per detent on the desktop does the same
// here. The rest of an amount carries over to the next one, so small steps in
// one direction add up; a step the other way eats into it first.

#include <cstdint>

namespace vnl::events {

class WheelAccumulator {
  public:
    static constexpr std::int64_t kPixelsPerClick = 10;
    // A single amount never makes more clicks than this; the excess is
    // dropped, so a wild amount cannot hold the caller for millions of clicks.
    static constexpr std::int64_t kMaxClicksPerAmount = 100;

    // Signed clicks for this amount: positive up/left, negative down/right.
    int add(std::int32_t pixels);

  private:
    std::int64_t pending_ = 0;
};

}  // namespace vnl::events
