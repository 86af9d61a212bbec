#include "VNL_MIDI_Drivers/core/runtime/VNL_NeedsTermination.h"

#include "VNL_MIDI_Drivers/core/runtime/DriverContext.h"
#include "VNL_MIDI_Drivers/core/runtime/VNL_IOProcessor.h"

VNL_NeedsTermination::VNL_NeedsTermination(DriverContext* context) : context_(context) {}

// Also when the mark is clear: a run of the queue may be under way, and an
// object it has not reached yet must not be reached after it is gone.
VNL_NeedsTermination::~VNL_NeedsTermination() {
    if (VNL_IOProcessor* processor = context_ ? context_->IOProcessor() : nullptr) {
        processor->RemoveFromTerminationQueue(this);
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
    VNL_IOProcessor* processor = context_ ? context_->IOProcessor() : nullptr;
    if (!processor) {
        return;
    }
    if (needs) {
        processor->AddToTerminationQueue(this);
    } else {
        processor->RemoveFromTerminationQueue(this);
    }
}
