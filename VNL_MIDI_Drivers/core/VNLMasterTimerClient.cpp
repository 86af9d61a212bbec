/*
 * Base behaviour for master-timer clients: a client is due once the timer's clock reaches its last
 * run plus its interval, and each run stamps the time before the subclass work. Without a master
 * timer a client is never due.
 */
#include "VNL_MIDI_Drivers/core/VNLMasterTimerClient.h"

#include "VNL_MIDI_Drivers/core/VNLMasterTimer.h"

VNLMasterTimerClient::VNLMasterTimerClient(double interval) : interval_(interval) {}

VNLMasterTimerClient::~VNLMasterTimerClient() {
    if (registered_) {
        if (auto* timer = VNLMasterTimer::MasterTimer()) {
            timer->RemoveClient(this);
        }
    }
}

void VNLMasterTimerClient::TimerTask(void* information) {
    if (auto* timer = VNLMasterTimer::MasterTimer()) {
        lastRun_ = timer->Now();
    }
    TimerWorkTask(information);
}

bool VNLMasterTimerClient::TimeToExecute() {
    const auto* timer = VNLMasterTimer::MasterTimer();
    return timer && timer->Now() >= lastRun_ + interval_;
}

double VNLMasterTimerClient::TriggerInterval() {
    return interval_;
}
