#pragma once
// Keeps one log call site that outside input can trigger (a unit sending
// garbage, a client sending bad frames) from flooding the log or burning CPU
// on it: at most kLinesPerWindow lines pass in each window; the ones held back
// are counted, and the first line of a later window reports how many there
// were. When no later line comes, the count is told on its own once the
// window has passed ("… N similar lines suppressed over S s"), so every line
// the site ever meant to write is either written or counted in a written
// line. Safe to share between threads, as a call site is.
//
// VNL_LOG_LIMITED (Log.h) gives each call site its own limiter.
// restartAll() gives every limiter a fresh allowance (log::Capture calls it,
// so that a test sees the lines it provokes whatever ran before it).

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>

#include "platform/log/QuietCloser.h"

namespace vnl::log {

class SiteLimiter final : private Closable {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration kWindow = std::chrono::seconds(1);
    static constexpr unsigned kLinesPerWindow = 5;

    explicit SiteLimiter(unsigned linesPerWindow = kLinesPerWindow);
    ~SiteLimiter();
    SiteLimiter(const SiteLimiter&) = delete;
    SiteLimiter& operator=(const SiteLimiter&) = delete;

    static void restartAll() { ++generation(); }

    // Nothing when the line must be dropped; else the number of lines dropped
    // since the last one that passed (or was told on its own).
    std::optional<std::uint64_t> admit(Clock::time_point now = Clock::now());
    // admit() for a line of that priority written now: a line held back
    // makes the closer tell the count once the window has passed.
    std::optional<std::uint64_t> admitLine(int priority);

  private:
    static std::atomic<std::uint64_t>& generation() {
        static std::atomic<std::uint64_t> value{0};
        return value;
    }
    std::optional<Clock::time_point> closeIfQuiet(Clock::time_point now) override;
    std::optional<std::uint64_t> admitLocked(Clock::time_point now);

    const unsigned linesPerWindow_;
    std::uint64_t generation_ = 0;
    std::mutex mutex_;
    std::optional<Clock::time_point> windowStart_;
    unsigned passedInWindow_ = 0;
    std::uint64_t held_ = 0;
    // For the line that tells the count on its own.
    Clock::time_point firstHeld_{};
    Clock::time_point lastHeld_{};
    int priority_ = 0;
    bool watched_ = false;
};

}  // namespace vnl::log
