/*
 * Keeps pending timers in a map ordered by deadline, then by start sequence, and fires them only
 * from advance(), moving the clock to each deadline before its task runs. Handles hold only a weak
 * pointer to the state, so cancelling after the scheduler is gone does nothing.
 */
#include "platform/runloop/ManualScheduler.h"

#include <utility>

namespace vnl::runloop {

// Shared with the cancel functions of the handles, which may outlive the
// scheduler.
struct ManualScheduler::State {
    std::map<Key, Task> timers;
    std::uint64_t nextSequence = 0;
};

ManualScheduler::ManualScheduler(ManualClock& clock)
    : clock_(clock), state_(std::make_shared<State>()) {}

ManualScheduler::~ManualScheduler() = default;

Timer ManualScheduler::startOneShot(Duration delay, Task fire) {
    // A negative delay is clamped to now. The sequence number keeps equal deadlines in start order
    // and distinct as keys: two timers started at time 5 with delay 3 get the keys (8,0) and
    // (8,1).
    const Key key{clock_.now() + (delay.count() > 0 ? delay : Duration::zero()),
                  state_->nextSequence++};
    state_->timers.emplace(key, std::move(fire));
    return Timer([weak = std::weak_ptr<State>(state_), key] {
        if (auto state = weak.lock()) {
            state->timers.erase(key);
        }
    });
}

void ManualScheduler::advance(Duration step) {
    const Clock::TimePoint end = clock_.now() + step;
    while (!state_->timers.empty() && state_->timers.begin()->first.first <= end) {
        // Extracting before the call lets the task start or cancel timers safely; a timer it
        // starts with a deadline at or before end fires within this same advance.
        auto due = state_->timers.extract(state_->timers.begin());
        clock_.advance(due.key().first - clock_.now());
        due.mapped()();
    }
    // The clock always ends exactly at end, even when no timer fell due; for a negative step the
    // difference is negative and the clock ignores it.
    clock_.advance(end - clock_.now());
}

std::size_t ManualScheduler::pending() const {
    return state_->timers.size();
}

std::optional<Scheduler::Duration> ManualScheduler::nextDelay() const {
    if (state_->timers.empty()) {
        return std::nullopt;
    }
    return state_->timers.begin()->first.first - clock_.now();
}

}  // namespace vnl::runloop
