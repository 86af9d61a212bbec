#include "platform/events/WheelAccumulator.h"

#include <algorithm>

namespace vnl::events {

int WheelAccumulator::add(std::int32_t pixels) {
    pending_ += pixels;
    // Truncation toward zero keeps the remainder's sign, so the carry-over
    // never flips the direction of a click.
    std::int64_t clicks = pending_ / kPixelsPerClick;
    pending_ -= clicks * kPixelsPerClick;
    return static_cast<int>(std::clamp(clicks, -kMaxClicksPerAmount, kMaxClicksPerAmount));
}

}  // namespace vnl::events
