/*
 * Limits one call site with a one-second fixed window, resets on restartAll through a generation
 * check, and hands QuietCloser any count that no later line reports. Lock order is the closer's
 * mutex, then mutex_, because closeIfQuiet runs under the closer's lock. watch and forget are
 * therefore called with mutex_ released.
 */
#include "platform/log/SiteLimiter.h"

#include <syslog.h>

#include "platform/log/Log.h"

namespace vnl::log {

SiteLimiter::SiteLimiter(unsigned linesPerWindow) : SiteLimiter(std::string(), linesPerWindow) {}

SiteLimiter::SiteLimiter(std::string owner, unsigned linesPerWindow)
    : owner_(std::move(owner)), linesPerWindow_(linesPerWindow), priority_(LOG_INFO) {
    QuietCloser::instance();
}

SiteLimiter::~SiteLimiter() {
    // forget comes first, so no closing runs alongside or after this. Lines held before a
    // restartAll are dropped unreported.
    QuietCloser::instance().forget(*this);
    std::lock_guard lock(mutex_);
    if (generation() == generation_)
        tellHeldLocked();
}

std::optional<std::uint64_t> SiteLimiter::admit(Clock::time_point now) {
    std::lock_guard lock(mutex_);
    return admitLocked(now);
}

std::optional<std::uint64_t> SiteLimiter::admitLocked(Clock::time_point now) {
    // After restartAll, the old window and count are discarded on the next use.
    if (const std::uint64_t current = generation(); current != generation_) {
        generation_ = current;
        windowStart_.reset();
        held_ = 0;
    }
    if (!windowStart_ || now - *windowStart_ >= kWindow) {
        windowStart_ = now;
        passedInWindow_ = 0;
    }
    // With 5 lines per window, the sixth call within one second is held: firstHeld_ is set and
    // held_ becomes 1.
    if (passedInWindow_ >= linesPerWindow_) {
        if (held_ == 0)
            firstHeld_ = now;
        lastHeld_ = now;
        ++held_;
        return std::nullopt;
    }
    ++passedInWindow_;
    const std::uint64_t held = held_;
    held_ = 0;
    return held;
}

std::optional<std::uint64_t> SiteLimiter::admitLine(int priority) {
    std::optional<std::uint64_t> held;
    Clock::time_point due;
    {
        std::lock_guard lock(mutex_);
        held = admitLocked(Clock::now());
        if (held || watched_)
            return held;
        watched_ = true;
        priority_ = priority;
        // Only the first drop while unwatched registers. admitLocked always sets windowStart_, so
        // the due time is this window's end.
        due = *windowStart_ + kWindow;
    }
    QuietCloser::instance().watch(*this, due);
    return held;
}

void SiteLimiter::heldLine(std::string_view line) {
    std::lock_guard lock(mutex_);
    lastHeldLine_.assign(line);
}

std::string SiteLimiter::countPrefix() const {
    return owner_.empty() ? std::string() : owner_ + ": ";
}

void SiteLimiter::tellHeldLocked() {
    if (held_ == 0)
        return;
    const double seconds = std::chrono::duration<double>(lastHeld_ - firstHeld_).count();
    if (keepsHeldLines()) {
        // write reaches emit directly, not a limiter, so mutex_ is not taken again.
        write(priority_, "%s: \u2026 %llu similar lines suppressed over %.1f s; the last: \"%s\"",
              owner_.c_str(), static_cast<unsigned long long>(held_), seconds,
              lastHeldLine_.c_str());
    } else {
        write(priority_, "\u2026 %llu similar lines suppressed over %.1f s",
              static_cast<unsigned long long>(held_), seconds);
    }
    held_ = 0;
}

std::optional<SiteLimiter::Clock::time_point> SiteLimiter::closeIfQuiet(Clock::time_point now) {
    std::lock_guard lock(mutex_);
    if (generation() == generation_ && held_ > 0) {
        // A newer window may have started since registering. Asking again at its end lets a later
        // passing line report the count instead.
        const Clock::time_point due = *windowStart_ + kWindow;
        if (now < due)
            return due;
        tellHeldLocked();
    }
    // Clearing watched_ lets the next held line register afresh.
    watched_ = false;
    return std::nullopt;
}

}  // namespace vnl::log
