#include "platform/events/WheelAccumulator.h"

#include <algorithm>

namespace vnl::events {

int WheelAccumulator::add(std::int32_t pixels) {
    std::int64_t& pending = pixels >= 0 ? pendingPositive_ : pendingNegative_;
    pending += pixels;
    // Truncation toward zero keeps the rest on the side it came from.
    const std::int64_t clicks = pending / kPixelsPerClick;
    pending -= clicks * kPixelsPerClick;
    return static_cast<int>(std::clamp(clicks, -kMaxClicksPerAmount, kMaxClicksPerAmount));
}

}  // namespace vnl::events
