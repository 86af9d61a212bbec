#pragma once
// Turns scroll amounts in pixels into whole wheel clicks, one axis.
//
// X knows scrolling only as wheel clicks (buttons 4 to 7), and toolkits scroll
// a few lines per click. Ten pixels make one click: about one text line, so a
// surface control that scrolls a line per detent on the desktop does the same
// here. What is left of an amount waits for the next ones in the same
// direction, so a slow turn that sends a pixel or two at a time still scrolls
// once it adds up; each direction keeps its own rest, so a turn back (or the
// jitter of a knob turned slowly) does not wipe out the progress made the
// other way.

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
    // What has not made a click yet: pixels up/left (0 or more) and
    // down/right (0 or less).
    std::int64_t pendingPositive_ = 0;
    std::int64_t pendingNegative_ = 0;
};

}  // namespace vnl::events
