#pragma once
// A Scheduler for tests: timers fire only inside advance(), in the order of
// their deadlines, with the ManualClock set to each deadline as it fires. A
// timer started by a firing timer fires in the same advance() when its
// deadline falls inside the step.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include "platform/runloop/ManualClock.h"
#include "platform/runloop/Scheduler.h"

namespace vnl::runloop {

class ManualScheduler : public Scheduler {
  public:
    explicit ManualScheduler(ManualClock& clock);
    ~ManualScheduler() override;
    ManualScheduler(const ManualScheduler&) = delete;
    ManualScheduler& operator=(const ManualScheduler&) = delete;

    [[nodiscard]] Timer startOneShot(Duration delay, Task fire) override;

    // Moves the clock forward by step, firing every timer that falls due.
    void advance(Duration step);

    // Timers started and neither fired nor cancelled.
    std::size_t pending() const;
    // How long until the next timer fires; none without one.
    std::optional<Duration> nextDelay() const;

  private:
    using Key = std::pair<Clock::TimePoint, std::uint64_t>;
    struct State;

    ManualClock& clock_;
    std::shared_ptr<State> state_;
};

}  // namespace vnl::runloop
