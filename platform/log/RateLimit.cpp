/*
 * Fixed-window counting: each interval_ admits burst_ lines, and later ones only grow heldBack_.
 */
#include "platform/log/RateLimit.h"

namespace vnl::log {

std::optional<std::uint64_t> RateLimit::admit(Clock::time_point now) {
    if (!windowStart_ || now - *windowStart_ >= interval_) {
        windowStart_ = now;
        admitted_ = 0;
    }
    // With burst 2, the third call in a window is held.
    if (admitted_ >= burst_) {
        ++heldBack_;
        return std::nullopt;
    }
    ++admitted_;
    const std::uint64_t held = heldBack_;
    heldBack_ = 0;
    return held;
}

}  // namespace vnl::log
