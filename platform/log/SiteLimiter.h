#pragma once
// Keeps one log call site that outside input can trigger (a unit sending
// garbage, a client sending bad frames) from flooding the log or burning CPU
// on it: at most kLinesPerWindow lines pass in each window; the ones held back
// are counted, and the first line of a later window reports how many there
// were. When no later line comes, the count is told on its own once the
// window has passed ("… N similar lines suppressed over S s"), and at the
// latest when the limiter goes, so every line the site ever meant to write is
// either written or counted in a written line. Safe to share between threads,
// as a call site is.
//
// A limiter shared by several kinds of line of one owner (the connection
// lines of one relay) is given the owner's name: its count lines begin with
// it, and the line that tells the count on its own quotes the last line held
// back, so the log still says how things stand:
//
//   relay 'daw-' (port 4000): … 7 similar lines suppressed over 0.3 s; the
//       last: "relay 'daw-' (port 4000): 127.0.0.1:40216 replaces 127.0.0.1:40215"
//
// VNL_LOG_LIMITED (Log.h) gives each call site its own limiter.
// restartAll() gives every limiter a fresh allowance (log::Capture calls it,
// so that a test sees the lines it provokes whatever ran before it).

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/log/QuietCloser.h"

namespace vnl::log {

class SiteLimiter final : private Closable {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration kWindow = std::chrono::seconds(1);
    static constexpr unsigned kLinesPerWindow = 5;

    explicit SiteLimiter(unsigned linesPerWindow = kLinesPerWindow);
    // A limiter of the owner so named, which keeps its last line held back.
    explicit SiteLimiter(std::string owner, unsigned linesPerWindow = kLinesPerWindow);
    // Tells what it still holds back.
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

    // Whether lines held back are kept (the named limiter keeps the last).
    bool keepsHeldLines() const { return !owner_.empty(); }
    // The text of a line admitLine() has just held back.
    void heldLine(std::string_view line);
    // What the count lines begin with: the owner's name and ": ", or nothing.
    std::string countPrefix() const;

  private:
    static std::atomic<std::uint64_t>& generation() {
        static std::atomic<std::uint64_t> value{0};
        return value;
    }
    std::optional<Clock::time_point> closeIfQuiet(Clock::time_point now) override;
    std::optional<std::uint64_t> admitLocked(Clock::time_point now);
    // Writes the count of the lines held back, and forgets them.
    void tellHeldLocked();

    const std::string owner_;
    const unsigned linesPerWindow_;
    std::uint64_t generation_ = 0;
    std::mutex mutex_;
    std::optional<Clock::time_point> windowStart_;
    unsigned passedInWindow_ = 0;
    std::uint64_t held_ = 0;
    // For the line that tells the count on its own.
    Clock::time_point firstHeld_{};
    Clock::time_point lastHeld_{};
    std::string lastHeldLine_;
    int priority_;
    bool watched_ = false;
};

}  // namespace vnl::log
