/*
 * Creates a non-blocking monotonic timerfd and watches it for readability. start() arms it with an
 * absolute first deadline and the fixed period, and stop() disarms it with an all-zero setting.
 * Each expiry makes the descriptor readable; expired() reads the expiry count, which clears that
 * state, and calls tick once. When no descriptor could be created, start() and stop() do nothing.
 */
#include "platform/runloop/PeriodicTimer.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/log/Log.h"

namespace vnl::runloop {

namespace {

timespec toTimespec(std::chrono::nanoseconds value) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(value);
    // Whole seconds plus the nanosecond remainder: 1.5 s becomes {1, 500000000}.
    return {static_cast<time_t>(seconds.count()), static_cast<long>((value - seconds).count())};
}

}  // namespace

PeriodicTimer::PeriodicTimer(FdWatcher& watcher, Duration period, std::function<void()> tick)
    : fd_(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)),
      period_(period > Duration::zero() ? period : Duration(1)),
      tick_(std::move(tick)) {
    if (fd_ < 0) {
        vnl::log::error("periodic timer: no timer descriptor (errno %d)", errno);
        return;
    }
    // The callback captures this; the destructor resets the watch before closing the descriptor,
    // so no callback can reach a closed descriptor or a destroyed timer.
    watch_ = watcher.watchReadable(fd_, [this] { expired(); });
}

PeriodicTimer::~PeriodicTimer() {
    watch_.reset();
    if (fd_ >= 0) {
        close(fd_);
    }
}

void PeriodicTimer::start(TimePoint first) {
    if (fd_ < 0) {
        return;
    }
    // An absolute time of zero would disarm the timer instead.
    if (first.time_since_epoch() <= Duration::zero()) {
        first = TimePoint(Duration(1));
    }
    arm(first, period_);
    running_ = true;
}

void PeriodicTimer::stop() {
    if (fd_ < 0 || !running_) {
        return;
    }
    // An all-zero it_value disarms the timerfd; clearing running_ also makes expired() ignore an
    // expiry that was already pending.
    arm(TimePoint(), Duration::zero());
    running_ = false;
}

void PeriodicTimer::arm(TimePoint first, Duration period) {
    itimerspec spec{};
    spec.it_value = toTimespec(first.time_since_epoch());
    spec.it_interval = toTimespec(period);
    // TFD_TIMER_ABSTIME makes it_value an absolute CLOCK_MONOTONIC time, so a first deadline that
    // has already passed fires at once.
    if (timerfd_settime(fd_, TFD_TIMER_ABSTIME, &spec, nullptr) != 0) {
        vnl::log::error("periodic timer: could not be set (errno %d)", errno);
    }
}

void PeriodicTimer::expired() {
    // The count of periods since the last read; more than one means ticks
    // were missed, and those are skipped.
    std::uint64_t expirations = 0;
    // A failed or short read (EAGAIN when nothing is pending) or a stopped timer gives no tick; a
    // count of 3 still gives only one tick.
    if (read(fd_, &expirations, sizeof expirations) != sizeof expirations || expirations == 0 ||
        !running_) {
        return;
    }
    tick_();
}

}  // namespace vnl::runloop
