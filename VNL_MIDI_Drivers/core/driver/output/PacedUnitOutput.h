#pragma once
// Messages for the unit that leave a few at a time: kPerRun at once when the
// queue is sent, then kPerRun at every run of the I/O processor's periodic
// work while any wait, in the order they were added, through the dispatch
// given at construction. While some wait, the wake asks the master timer for
// the periodic work's short interval.

#include <functional>
#include <utility>

#include "VNL_MIDI_Drivers/core/driver/output/OutputQueue.h"

class PacedUnitOutput {
  public:
    // Queued messages sent per run of the periodic work.
    static constexpr int kPerRun = 2;

    PacedUnitOutput(OutputQueue::Dispatch dispatch, std::function<void()> wake)
        : dispatch_(std::move(dispatch)), wake_(std::move(wake)) {}
    PacedUnitOutput(const PacedUnitOutput&) = delete;
    PacedUnitOutput& operator=(const PacedUnitOutput&) = delete;

    OutputQueue& Queue() { return queue_; }
    bool Busy() const { return queue_.Busy(); }
    // The next message leaves.
    void SendNextQElem() { queue_.SendNext(dispatch_); }
    // The queue is sent: its first kPerRun messages leave at once.
    void SendOutputQueue();
    // A run of the periodic work: kPerRun messages leave while the queue is busy.
    void SendRun();

  private:
    OutputQueue::Dispatch dispatch_;
    std::function<void()> wake_;
    OutputQueue queue_;
};
