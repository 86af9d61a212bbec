#pragma once
// The driver's one repeating timer. Objects that need periodic work derive
// from VNLMasterTimerClient, give their interval and are called at the first
// tick at or after it has elapsed, most recently registered first. Keeping all
// periodic work on one timer keeps it on one thread, in a fixed order, without
// locks.
//
// The timer ticks only while a client needs it: after each tick and whenever
// the client list changes it asks its clients when they next want to run, and
// sleeps until the tick at or after the earliest (not at all while none
// wants to). Ticks stay on one grid of whole periods, so a client runs when it
// always did; a client whose next run moves earlier from outside a tick says
// so with Wake(). While clients are due tick after tick, the tick comes from a
// periodic timer armed once, not set again at every tick.
//
// A test builds the timer without an executor and calls TimerTask() by hand,
// with a ManualClock to step time.

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "platform/runloop/Clock.h"

namespace vnl::runloop {
class Executor;
class PeriodicTimer;
}  // namespace vnl::runloop

class VNLMasterTimerClient;

class VNLMasterTimer {
  public:
    // 1/120 s: the driver's tick.
    static constexpr double kDriverPeriod = 0.008333333;

    // Ticks every period on the executor (none: ticks come only by hand).
    // The clock must outlive the timer.
    VNLMasterTimer(double period, vnl::runloop::Executor* executor,
                   const vnl::runloop::Clock& clock);
    virtual ~VNLMasterTimer();
    VNLMasterTimer(const VNLMasterTimer&) = delete;
    VNLMasterTimer& operator=(const VNLMasterTimer&) = delete;

    void AddClient(VNLMasterTimerClient* client);
    void RemoveClient(VNLMasterTimerClient* client);

    // One tick: runs every due client, from the last registered to the first,
    // then sets the next tick.
    void TimerTask();
    // A client's next run moved earlier than it said at the last tick.
    void Wake();
    // When the timer ticks next; none while it sleeps for want of a client
    // that needs it.
    std::optional<vnl::runloop::Clock::TimePoint> NextTick() const;
    // How often the tick was set (armed or moved) since construction.
    std::size_t ArmCount() const { return armCount_; }

    // Seconds of the timer's clock; what clients measure their intervals in.
    double Now() const;
    const vnl::runloop::Clock& Clock() const { return clock_; }

    std::size_t ClientCount() const { return clients_.size(); }

  private:
    using TimePoint = vnl::runloop::Clock::TimePoint;
    using Duration = vnl::runloop::Clock::Duration;

    void WalkClients();
    void Reschedule();
    void Sleep();
    // The earliest next run any client asks for (infinity: none).
    double EarliestRun() const;
    // The first tick of the grid after `time`, and at or after `time`.
    TimePoint TickAfter(TimePoint time) const;
    TimePoint TickAtOrAfter(TimePoint time) const;

    const vnl::runloop::Clock& clock_;
    const Duration period_;
    // The grid of ticks: anchor + n periods; set when the timer wakes from
    // sleep.
    TimePoint anchor_{};
    // The first tick armed; later ones follow it by whole periods.
    TimePoint armedFirst_{};
    bool running_ = false;
    std::size_t armCount_ = 0;
    // False only while the list changes, so that a tick meanwhile does nothing.
    bool enabled_ = true;
    std::vector<VNLMasterTimerClient*> clients_;
    // None without an executor: ticks come only by hand.
    std::unique_ptr<vnl::runloop::PeriodicTimer> ticks_;
};
