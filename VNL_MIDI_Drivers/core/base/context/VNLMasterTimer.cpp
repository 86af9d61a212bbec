#include "VNL_MIDI_Drivers/core/base/context/VNLMasterTimer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <limits>

#include "VNL_MIDI_Drivers/core/base/context/VNLMasterTimerClient.h"
#include "platform/runloop/Executor.h"
#include "platform/runloop/PeriodicTimer.h"

namespace {

constexpr double kNever = std::numeric_limits<double>::infinity();

}  // namespace

VNLMasterTimer::VNLMasterTimer(double period, vnl::runloop::Executor* executor,
                               const vnl::runloop::Clock& clock)
    : clock_(clock),
      period_(std::max(Duration(1), std::chrono::duration_cast<Duration>(
                                        std::chrono::duration<double>(period)))) {
    if (executor) {
        ticks_ = std::make_unique<vnl::runloop::PeriodicTimer>(*executor, period_,
                                                               [this] { TimerTask(); });
    }
}

VNLMasterTimer::~VNLMasterTimer() {
    ticks_.reset();
}

void VNLMasterTimer::AddClient(VNLMasterTimerClient* client) {
    const bool wasEnabled = enabled_;
    enabled_ = false;
    if (std::find(clients_.begin(), clients_.end(), client) == clients_.end()) {
        clients_.push_back(client);
    }
    enabled_ = wasEnabled;
    Reschedule();
}

// A client leaving never makes a tick due sooner; an early tick only finds
// nothing to do and sets the next one.
void VNLMasterTimer::RemoveClient(VNLMasterTimerClient* client) {
    const bool wasEnabled = enabled_;
    enabled_ = false;
    std::erase(clients_, client);
    enabled_ = wasEnabled;
    if (clients_.empty()) {
        Sleep();
    }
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
    Reschedule();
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

void VNLMasterTimer::Wake() {
    Reschedule();
}

// Costs no system call while the tick already armed is the one wanted, which
// is every tick while some client is due at every tick.
void VNLMasterTimer::Reschedule() {
    const double earliest = EarliestRun();
    if (earliest == kNever) {
        Sleep();
        return;
    }
    const TimePoint now = clock_.now();
    if (!running_) {
        anchor_ = now;
    }
    TimePoint wanted = TickAfter(now);
    const TimePoint due{std::chrono::ceil<Duration>(std::chrono::duration<double>(
        std::max(earliest, std::chrono::duration<double>(now.time_since_epoch()).count())))};
    wanted = std::max(wanted, TickAtOrAfter(due));
    if (running_ && wanted == NextTick()) {
        return;
    }
    armedFirst_ = wanted;
    running_ = true;
    ++armCount_;
    if (ticks_) {
        ticks_->start(wanted);
    }
}

void VNLMasterTimer::Sleep() {
    if (!running_) {
        return;
    }
    running_ = false;
    ++armCount_;
    if (ticks_) {
        ticks_->stop();
    }
}

double VNLMasterTimer::EarliestRun() const {
    double earliest = kNever;
    for (VNLMasterTimerClient* client : clients_) {
        if (client) {
            earliest = std::min(earliest, client->NextRunTime());
        }
    }
    return std::isnan(earliest) ? -kNever : earliest;
}

std::optional<VNLMasterTimer::TimePoint> VNLMasterTimer::NextTick() const {
    if (!running_) {
        return std::nullopt;
    }
    const TimePoint now = clock_.now();
    return armedFirst_ > now ? armedFirst_ : TickAfter(now);
}

VNLMasterTimer::TimePoint VNLMasterTimer::TickAfter(TimePoint time) const {
    if (time < anchor_) {
        return anchor_ + period_;
    }
    return anchor_ + ((time - anchor_) / period_ + 1) * period_;
}

VNLMasterTimer::TimePoint VNLMasterTimer::TickAtOrAfter(TimePoint time) const {
    if (time <= anchor_ + period_) {
        return anchor_ + period_;
    }
    const auto periods = (time - anchor_ + period_ - Duration(1)) / period_;
    return anchor_ + periods * period_;
}

double VNLMasterTimer::Now() const {
    return std::chrono::duration<double>(clock_.now().time_since_epoch()).count();
}
