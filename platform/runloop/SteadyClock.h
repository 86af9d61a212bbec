#pragma once
// The real clock: std::chrono::steady_clock.

#include "platform/runloop/Clock.h"

namespace vnl::runloop {

class SteadyClock : public Clock {
  public:
    TimePoint now() const override;
};

}  // namespace vnl::runloop
