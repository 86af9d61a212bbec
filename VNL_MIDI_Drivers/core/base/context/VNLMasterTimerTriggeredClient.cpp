/*
 * Joins and leaves the timer on demand; registered_ stops a second removal and tells the base
 * destructor whether to remove.
 */
#include "VNL_MIDI_Drivers/core/base/context/VNLMasterTimerTriggeredClient.h"

#include "VNL_MIDI_Drivers/core/base/context/VNLMasterTimer.h"

VNLMasterTimerTriggeredClient::VNLMasterTimerTriggeredClient(VNLMasterTimer* timer, double interval)
    : VNLMasterTimerClient(timer, interval) {}

void VNLMasterTimerTriggeredClient::AddToMasterTimer() {
    if (!timer_) {
        return;
    }
    // Starting from now rather than minus infinity puts the first run one full interval later.
    lastRun_ = timer_->Now();
    timer_->AddClient(this);
    registered_ = true;
}

void VNLMasterTimerTriggeredClient::RemoveFromMasterTimer() {
    if (!registered_) {
        return;
    }
    timer_->RemoveClient(this);
    registered_ = false;
}
