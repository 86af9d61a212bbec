#pragma once
// The termination queue: what holds keys or mouse buttons down, in the order
// it joined, let go of at each keyset or layer switch.

#include <cstddef>
#include <vector>

#include "VNL_MIDI_Drivers/services/TerminationQueue.h"

class TerminationList final : public TerminationQueue {
  public:
    void AddToTerminationQueue(VNL_NeedsTermination* object) override;
    void RemoveFromTerminationQueue(VNL_NeedsTermination* object) override;
    void RunTerminator() override;
    // The members queued now.
    std::size_t Size() const;

  private:
    // Removed members leave a gap while the queue runs, so that the run never
    // reaches an object that is gone.
    std::vector<VNL_NeedsTermination*> queue_;
    bool terminating_ = false;
};
