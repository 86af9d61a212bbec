#pragma once
// Keeps one log call site that outside input can trigger (a unit sending
// garbage, a client sending bad frames) from flooding the log or burning CPU
// on it: at most kLinesPerWindow lines pass in each window; the ones held back
// are counted, and the first line of a later window reports how many there
// were. Safe to share between threads, as a call site is.
//
// VNL_LOG_LIMITED (Log.h) gives each call site its own limiter.
// restartAll() gives every limiter a fresh allowance (log::Capture calls it,
// so that a test sees the lines it provokes whatever ran before it).

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>

namespace vnl::log {

class SiteLimiter {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration kWindow = std::chrono::seconds(1);
    static constexpr unsigned kLinesPerWindow = 5;

    explicit SiteLimiter(unsigned linesPerWindow = kLinesPerWindow)
        : linesPerWindow_(linesPerWindow) {}

    static void restartAll() { ++generation(); }

    // Nothing when the line must be dropped; else the number of lines dropped
    // since the last one that passed.
    std::optional<std::uint64_t> admit(Clock::time_point now = Clock::now()) {
        std::lock_guard lock(mutex_);
        if (const std::uint64_t current = generation(); current != generation_) {
            generation_ = current;
            windowStart_.reset();
            held_ = 0;
        }
        if (!windowStart_ || now - *windowStart_ >= kWindow) {
            windowStart_ = now;
            passedInWindow_ = 0;
        }
        if (passedInWindow_ >= linesPerWindow_) {
            ++held_;
            return std::nullopt;
        }
        ++passedInWindow_;
        const std::uint64_t held = held_;
        held_ = 0;
        return held;
    }

  private:
    static std::atomic<std::uint64_t>& generation() {
        static std::atomic<std::uint64_t> value{0};
        return value;
    }

    const unsigned linesPerWindow_;
    std::uint64_t generation_ = 0;
    std::mutex mutex_;
    std::optional<Clock::time_point> windowStart_;
    unsigned passedInWindow_ = 0;
    std::uint64_t held_ = 0;
};

}  // namespace vnl::log
