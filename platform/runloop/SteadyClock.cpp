/*
 * Answers now() straight from std::chrono::steady_clock.
 */
#include "platform/runloop/SteadyClock.h"

namespace vnl::runloop {

Clock::TimePoint SteadyClock::now() const {
    return std::chrono::steady_clock::now();
}

}  // namespace vnl::runloop
