/*
 * The due test the timer polls at each tick and the time it sleeps until are both lastRun_ plus
 * TriggerInterval, so they agree unless a subclass overrides only one.
 */
#include "VNL_MIDI_Drivers/core/base/context/VNLMasterTimerClient.h"

#include "VNL_MIDI_Drivers/core/base/context/VNLMasterTimer.h"

VNLMasterTimerClient::VNLMasterTimerClient(VNLMasterTimer* timer, double interval)
    : timer_(timer), interval_(interval) {}

VNLMasterTimerClient::~VNLMasterTimerClient() {
    if (registered_ && timer_) {
        timer_->RemoveClient(this);
    }
}

void VNLMasterTimerClient::TimerTask(void* information) {
    if (timer_) {
        // Stamped before the work, so a run that throws still counts as a run.
        lastRun_ = timer_->Now();
    }
    TimerWorkTask(information);
}

bool VNLMasterTimerClient::TimeToExecute() {
    return timer_ && timer_->Now() >= lastRun_ + TriggerInterval();
}

double VNLMasterTimerClient::NextRunTime() {
    return lastRun_ + TriggerInterval();
}

void VNLMasterTimerClient::WakeMasterTimer() {
    if (registered_ && timer_) {
        timer_->Wake();
    }
}

double VNLMasterTimerClient::TriggerInterval() {
    return interval_;
}
