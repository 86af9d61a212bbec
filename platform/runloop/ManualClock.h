#pragma once
// A clock for tests: time stands still until the test moves it. Safe to read on
// one thread while another advances it.

#include <atomic>

#include "platform/runloop/Clock.h"

namespace vnl::runloop {

class ManualClock : public Clock {
  public:
    explicit ManualClock(TimePoint start = TimePoint{});

    TimePoint now() const override;

    // Moves time forward by d (a negative d is ignored: the clock is monotonic).
    void advance(Duration d);

  private:
    std::atomic<Duration::rep> ticks_;
};

}  // namespace vnl::runloop
