#pragma once
// Keeps a log line that outside input can trigger from flooding the log: at
// most `burst` lines per `interval` get through; the others are counted, and
// the count is handed to the next line that gets through so it can say how
// many were held back.
//
//   if (auto held = limit_.admit()) {
//       vnl::log::info("dropped a bad message (%llu more held back)", *held);
//   }

#include <chrono>
#include <cstdint>
#include <optional>

namespace vnl::log {

class RateLimit {
  public:
    using Clock = std::chrono::steady_clock;

    RateLimit(std::uint32_t burst, Clock::duration interval) : burst_(burst), interval_(interval) {}

    // The lines held back since the last admitted one when this one may be
    // written now (and the count starts again); none when it is held back.
    std::optional<std::uint64_t> admit() { return admit(Clock::now()); }
    std::optional<std::uint64_t> admit(Clock::time_point now);

  private:
    const std::uint32_t burst_;
    const Clock::duration interval_;
    std::optional<Clock::time_point> windowStart_;
    std::uint32_t admitted_ = 0;
    std::uint64_t heldBack_ = 0;
};

}  // namespace vnl::log
