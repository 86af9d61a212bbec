#pragma once
// Keeps a log line that outside events can repeat from flooding the log: at
// most one line per interval passes; the ones held back are counted, and the
// next line that passes says how many there were.
//
//   static RateLimiter limit;   // one per call site
//   if (auto held = limit.admit())
//       log::error("send failed (%llu similar lines suppressed)", *held);

#include <chrono>
#include <cstdint>
#include <optional>
#include <utility>

namespace vnl::log {

class RateLimiter {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration kDefaultInterval = std::chrono::seconds(10);

    explicit RateLimiter(Clock::duration interval = kDefaultInterval) : interval_(interval) {}

    // Nothing when the line must be dropped; else the number of lines
    // dropped since the last one that passed.
    std::optional<unsigned long long> admit(Clock::time_point now = Clock::now()) {
        if (passed_ && now - *passed_ < interval_) {
            ++held_;
            return std::nullopt;
        }
        passed_ = now;
        return std::exchange(held_, 0);
    }

  private:
    Clock::duration interval_;
    std::optional<Clock::time_point> passed_;
    unsigned long long held_ = 0;
};

}  // namespace vnl::log
