#include "platform/runloop/AsioTimer.h"

namespace vnl::runloop {

AsioTimer::AsioTimer(asio::io_context& io, Duration delay, Duration interval,
                     std::function<void()> fn)
    : timer_(io, delay), interval_(interval), fn_(std::move(fn)) {}

void AsioTimer::start() {
    // Not shared with any other thread yet: nothing to lock against.
    armLocked();
}

void AsioTimer::armLocked() {
    timer_.async_wait(
        [self = shared_from_this()](const std::error_code& error) { self->fired(error); });
}

void AsioTimer::cancel() {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    timer_.cancel();
}

void AsioTimer::fired(const std::error_code& error) {
    std::lock_guard lock(mutex_);
    if (error || cancelled_) {
        return;
    }
    fn_();
    if (cancelled_ || interval_ == Duration::zero()) {
        return;
    }
    // Fixed rate from the previous deadline; a loop that fell behind skips the
    // ticks it missed instead of running them back to back.
    auto next = timer_.expiry() + interval_;
    const auto now = std::chrono::steady_clock::now();
    if (next <= now) {
        next += ((now - next) / interval_ + 1) * interval_;
    }
    timer_.expires_at(next);
    armLocked();
}

}  // namespace vnl::runloop
