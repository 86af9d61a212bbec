/*
 * Lets a client join and leave the master timer on demand instead of for its whole life.
 */
#include "VNL_MIDI_Drivers/core/VNLMasterTimerTriggeredClient.h"

#include "VNL_MIDI_Drivers/core/VNLMasterTimer.h"

VNLMasterTimerTriggeredClient::VNLMasterTimerTriggeredClient(double interval)
    : VNLMasterTimerClient(interval) {}

void VNLMasterTimerTriggeredClient::AddToMasterTimer() {
    auto* timer = VNLMasterTimer::MasterTimer();
    if (!timer) {
        return;
    }
    // Starting the interval now puts the first run one interval after joining, not at the next
    // tick.
    lastRun_ = timer->Now();
    timer->AddClient(this);
    registered_ = true;
}

void VNLMasterTimerTriggeredClient::RemoveFromMasterTimer() {
    if (!registered_) {
        return;
    }
    if (auto* timer = VNLMasterTimer::MasterTimer()) {
        timer->RemoveClient(this);
    }
    registered_ = false;
}
