/*
 * Builds every service with what it needs and moves all the context slots together: Publish points
 * each slot at a member, and Withdraw sets each slot to null. ownerLock_ is declared before
 * hostMIDI_, so the lock already exists when the host MIDI road takes its reference.
 */
#include "VNL_MIDI_Drivers/core/driver/processor/ProcessorServices.h"

#include "VNL_MIDI_Drivers/core/base/context/DriverContext.h"

ProcessorServices::ProcessorServices(DriverContext& context, VNL_IOProcessor& processor)
    : context_(context),
      unitFeedback_(processor),
      ownerLock_(context),
      hostMIDI_(context, ownerLock_),
      activation_(context, processor),
      procedures_(context) {}

void ProcessorServices::Publish() {
    context_.SetUnitOutput(&unitFeedback_);
    context_.SetHostMIDI(&hostMIDI_);
    context_.SetEditor(&editor_);
    context_.SetActivation(&activation_);
    context_.SetTerminations(&terminations_);
    context_.SetMouse(&mouse_);
    context_.SetProcedures(&procedures_);
}

// Each slot is cleared without checking whether it still holds this object's service.
void ProcessorServices::Withdraw() {
    context_.SetUnitOutput(nullptr);
    context_.SetHostMIDI(nullptr);
    context_.SetEditor(nullptr);
    context_.SetActivation(nullptr);
    context_.SetTerminations(nullptr);
    context_.SetMouse(nullptr);
    context_.SetProcedures(nullptr);
}
