/*
 * Keeps the time as an atomic tick count so that now() and advance() can run on different threads;
 * advance() adds only positive steps.
 */
#include "platform/runloop/ManualClock.h"

namespace vnl::runloop {

ManualClock::ManualClock(TimePoint start) : ticks_(start.time_since_epoch().count()) {}

Clock::TimePoint ManualClock::now() const {
    return TimePoint(Duration(ticks_.load()));
}

void ManualClock::advance(Duration d) {
    if (d.count() > 0) {
        ticks_.fetch_add(d.count());
    }
}

}  // namespace vnl::runloop
