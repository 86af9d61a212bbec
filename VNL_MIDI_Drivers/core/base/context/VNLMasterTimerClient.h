#pragma once
// An object with periodic work on the master timer. A client runs at most once
// per tick and never sooner than its interval after its last run, so its
// effective interval is a whole number of timer periods.

#include <limits>

class VNLMasterTimer;

class VNLMasterTimerClient {
  public:
    // The timer the client runs on (none: it never runs).
    VNLMasterTimerClient(VNLMasterTimer* timer, double interval);
    virtual ~VNLMasterTimerClient();
    VNLMasterTimerClient(const VNLMasterTimerClient&) = delete;
    VNLMasterTimerClient& operator=(const VNLMasterTimerClient&) = delete;

    // Notes the time of this run, then does the work.
    virtual void TimerTask(void* information);
    // True when the interval has elapsed since the last run (or it never ran).
    virtual bool TimeToExecute();
    virtual double TriggerInterval();
    virtual void TimerWorkTask(void* information) = 0;
    // The earliest time (the timer's seconds) at which TimeToExecute may
    // answer true; infinity while the client has nothing to do until told.
    // The timer sleeps until then, so a client that changes TimeToExecute
    // must change this to match.
    virtual double NextRunTime();

  protected:
    // For a change that makes the next run come sooner than NextRunTime said
    // at the last tick.
    void WakeMasterTimer();

    VNLMasterTimer* timer_;
    double interval_;
    // Never run: due at the first tick, whatever the clock's epoch.
    double lastRun_ = -std::numeric_limits<double>::infinity();
    bool registered_ = false;
};
