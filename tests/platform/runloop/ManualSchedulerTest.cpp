// Timers on test time: deadlines in order, timers started by timers, cancels.

#include "platform/runloop/ManualScheduler.h"

#include <gtest/gtest.h>

#include <string>

namespace vnl::runloop {
namespace {

using namespace std::chrono_literals;

// At 250ms the timers at 100, 150 and 200 are due but the one at 300 is not; 'x' is cancelled
// before the scheduler advances, so it never runs.
TEST(ManualSchedulerTest, FiresDueTimersInDeadlineOrderAtTheirOwnTime) {
    ManualClock clock;
    ManualScheduler scheduler(clock);
    std::string fired;
    std::vector<Clock::Duration> when;
    auto record = [&](char name) {
        return [&, name] {
            fired += name;
            when.push_back(clock.now().time_since_epoch());
        };
    };
    Timer late = scheduler.startOneShot(300ms, record('c'));
    Timer early = scheduler.startOneShot(100ms, record('a'));
    Timer cancelled = scheduler.startOneShot(200ms, record('x'));
    // A timer that starts another one inside the same step.
    Timer chain = scheduler.startOneShot(150ms, [&] {
        fired += 'b';
        late = scheduler.startOneShot(50ms, record('d'));  // replaces (cancels) 'c'
    });
    cancelled.cancel();

    scheduler.advance(250ms);
    EXPECT_EQ(fired, "abd");
    // Only record() appends to when, so 'b' adds a letter but no time: the entries are 'a' at
    // 100ms and 'd' at 200ms.
    EXPECT_EQ(when, (std::vector<Clock::Duration>{100ms, 200ms}));
    EXPECT_EQ(clock.now().time_since_epoch(), Clock::Duration(250ms));
    // Nothing is pending after the step: 'x' was cancelled, and 'c' (due at 300ms) was dropped
    // when late was reassigned.
    EXPECT_EQ(scheduler.pending(), 0u);
    EXPECT_EQ(scheduler.nextDelay(), std::nullopt);
}

// The scheduler is destroyed while its timer is still pending, so the later cancel() on the handle
// must do nothing harmful for this test to pass.
TEST(ManualSchedulerTest, AHandleMayOutliveItsScheduler) {
    ManualClock clock;
    Timer timer;
    {
        ManualScheduler scheduler(clock);
        timer = scheduler.startOneShot(1s, [] {});
        EXPECT_EQ(scheduler.nextDelay(), Clock::Duration(1s));
    }
    timer.cancel();
}

}  // namespace
}  // namespace vnl::runloop
