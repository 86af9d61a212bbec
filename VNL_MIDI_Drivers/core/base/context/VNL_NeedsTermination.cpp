#include "VNL_MIDI_Drivers/core/base/context/VNL_NeedsTermination.h"

#include "VNL_MIDI_Drivers/core/base/context/DriverContext.h"
#include "VNL_MIDI_Drivers/services/TerminationQueue.h"

VNL_NeedsTermination::VNL_NeedsTermination(DriverContext* context) : context_(context) {}

// Also when the mark is clear: a run of the queue may be under way, and an
// object it has not reached yet must not be reached after it is gone.
VNL_NeedsTermination::~VNL_NeedsTermination() {
    if (context_) {
        context_->Terminations().RemoveFromTerminationQueue(this);
    }
}

void VNL_NeedsTermination::PerformTermination() {
    needsTermination_ = false;
}

void VNL_NeedsTermination::SetNeedsTermination(bool needs) {
    if (needs == needsTermination_) {
        return;
    }
    needsTermination_ = needs;
    if (!context_) {
        return;
    }
    TerminationQueue& queue = context_->Terminations();
    if (needs) {
        queue.AddToTerminationQueue(this);
    } else {
        queue.RemoveFromTerminationQueue(this);
    }
}
