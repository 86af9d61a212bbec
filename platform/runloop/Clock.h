#pragma once
// Where time comes from. Code that measures intervals (timer clients, time-outs
// that tests must control) asks a Clock instead of the system, so that a test
// can hand it a ManualClock and step time explicitly.

#include <chrono>

namespace vnl::runloop {

class Clock {
  public:
    using TimePoint = std::chrono::steady_clock::time_point;
    using Duration = std::chrono::steady_clock::duration;

    virtual ~Clock() = default;

    // Monotonic: never goes backwards, unaffected by changes of the wall clock.
    virtual TimePoint now() const = 0;
};

}  // namespace vnl::runloop
