#pragma once
// A repeating timer on a timerfd, served through a descriptor watch. Unlike
// Executor::startRepeating, it is armed once: the kernel keeps the period, so
// a tick costs one wake-up and one read and no system call to set the next
// deadline. It can be stopped and armed again (a new first tick, the same
// period) without being rebuilt, so that a timer that is needed only now and
// then costs nothing while it is not.
//
// Deadlines are steady_clock times (CLOCK_MONOTONIC). Use it on the loop of
// the watcher that serves it; destroy it before that watcher.

#include <chrono>
#include <functional>
#include <memory>

#include "platform/runloop/FdWatcher.h"

namespace vnl::runloop {

class PeriodicTimer {
  public:
    using TimePoint = std::chrono::steady_clock::time_point;
    using Duration = std::chrono::steady_clock::duration;

    // Stopped until start(); tick runs on the watcher's loop.
    PeriodicTimer(FdWatcher& watcher, Duration period, std::function<void()> tick);
    ~PeriodicTimer();
    PeriodicTimer(const PeriodicTimer&) = delete;
    PeriodicTimer& operator=(const PeriodicTimer&) = delete;

    // False when the system gave no timer; start() then does nothing.
    bool valid() const { return fd_ >= 0; }
    // Ticks at first (at once when it has passed), then every period; ticks
    // the loop was too late for are skipped, not bunched up. Replaces the
    // previous arming.
    void start(TimePoint first);
    void stop();
    bool running() const { return running_; }

  private:
    void expired();
    void arm(TimePoint first, Duration period);

    int fd_ = -1;
    const Duration period_;
    std::function<void()> tick_;
    std::unique_ptr<FdWatcher::Watch> watch_;
    bool running_ = false;
};

}  // namespace vnl::runloop
