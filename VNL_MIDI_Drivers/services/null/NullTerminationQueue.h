#pragma once
// No queue to join while no processor runs: a holder keeps its own mark and
// nobody runs the queue, so there is nothing to keep.

#include "VNL_MIDI_Drivers/services/TerminationQueue.h"

class NullTerminationQueue final : public TerminationQueue {
  public:
    void AddToTerminationQueue(VNL_NeedsTermination*) override {}
    void RemoveFromTerminationQueue(VNL_NeedsTermination*) override {}
    void RunTerminator() override {}
};
