#include "VNL_MIDI_Drivers/core/VNLMasterTimer.h"

#include <algorithm>
#include <chrono>
#include <exception>

#include "VNL_MIDI_Drivers/core/VNLMasterTimerClient.h"
#include "platform/runloop/Clock.h"
#include "platform/runloop/Executor.h"

VNLMasterTimer::VNLMasterTimer(double period, vnl::runloop::Executor* executor,
                               const vnl::runloop::Clock& clock)
    : clock_(clock) {
    if (executor) {
        const auto interval = std::chrono::duration_cast<vnl::runloop::Clock::Duration>(
            std::chrono::duration<double>(period));
        timer_ = executor->startRepeating(interval, [this] { TimerTask(); });
    }
}

VNLMasterTimer::~VNLMasterTimer() {
    timer_.cancel();
}

void VNLMasterTimer::AddClient(VNLMasterTimerClient* client) {
    const bool wasEnabled = enabled_;
    enabled_ = false;
    if (std::find(clients_.begin(), clients_.end(), client) == clients_.end()) {
        clients_.push_back(client);
    }
    enabled_ = wasEnabled;
}

void VNLMasterTimer::RemoveClient(VNLMasterTimerClient* client) {
    const bool wasEnabled = enabled_;
    enabled_ = false;
    std::erase(clients_, client);
    enabled_ = wasEnabled;
}

void VNLMasterTimer::TimerTask() {
    if (!enabled_) {
        return;
    }
    // A client that throws ends this tick's walk; the clients not reached yet
    // run at the next tick.
    try {
        WalkClients();
    } catch (const std::exception&) {
    }
}

void VNLMasterTimer::WalkClients() {
    // From the end, so that a client may remove itself (or a later client)
    // without disturbing the ones still to come; a removal that shortens the
    // list below the current position ends the walk.
    for (std::size_t i = clients_.size(); i-- > 0;) {
        if (i >= clients_.size()) {
            break;
        }
        VNLMasterTimerClient* client = clients_[i];
        if (client && client->TimeToExecute()) {
            client->TimerTask(nullptr);
        }
    }
}

double VNLMasterTimer::Now() const {
    return std::chrono::duration<double>(clock_.now().time_since_epoch()).count();
}
