#pragma once
// The driver's one repeating timer. Objects that need periodic work derive
// from VNLMasterTimerClient, give their interval and are called at the first
// tick at or after it has elapsed, most recently registered first. Keeping all
// periodic work on one timer keeps it on one thread, in a fixed order, without
// locks.
//
// A test builds the timer without an executor and calls TimerTask() by hand,
// with a ManualClock to step time.

#include <vector>

#include "platform/runloop/Timer.h"

namespace vnl::runloop {
class Clock;
class Executor;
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

    // One tick: runs every due client, from the last registered to the first.
    void TimerTask();

    // Seconds of the timer's clock; what clients measure their intervals in.
    double Now() const;
    const vnl::runloop::Clock& Clock() const { return clock_; }

    std::size_t ClientCount() const { return clients_.size(); }

  private:
    void WalkClients();

    const vnl::runloop::Clock& clock_;
    // False only while the list changes, so that a tick meanwhile does nothing.
    bool enabled_ = true;
    std::vector<VNLMasterTimerClient*> clients_;
    vnl::runloop::Timer timer_;
};
