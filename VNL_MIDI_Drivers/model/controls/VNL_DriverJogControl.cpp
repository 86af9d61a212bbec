#include "VNL_MIDI_Drivers/model/controls/VNL_DriverJogControl.h"

#include <algorithm>
#include <utility>

#include "VNLCommon/VNL_KeyStrings.h"
#include "VNL_MIDI_Drivers/core/base/context/VNLMasterTimer.h"
#include "platform/plist/Value.h"

namespace {

constexpr double kFastestStep = 1.0 / 60.0;
constexpr double kStepRange = 0.4;
constexpr std::int32_t kFastest = 127;
// The most ticks one step carries, each way.
constexpr std::int32_t kMostForward = 63;
constexpr std::int32_t kMostBackward = -64;

}  // namespace

VNL_DriverJogControl::VNL_DriverJogControl(std::uint32_t type, ControlName name,
                                           const ControlPlace& place)
    : VNL_DriverContinuousControl(type, std::move(name), place) {
    SetSensitivity(kDefaultSensitivity);
}

VNL_DriverJogControl::VNL_DriverJogControl(const vnl::plist::Dict& dictionary,
                                           const ControlPlace& place)
    : VNL_DriverContinuousControl(dictionary, place) {
    // The user's stored setting survives a restart of the driver.
    SetSensitivity(
        dictionary.int32(vnl::common::VNL_Key_JogSensitivity).value_or(kDefaultSensitivity));
}

void VNL_DriverJogControl::SetSensitivity(std::int32_t sensitivity) {
    sensitivity_ = std::clamp(sensitivity, 0, kFastest);
    stepInterval_ = kFastestStep + (kFastest - sensitivity_) * kStepRange / kFastest;
}

void VNL_DriverJogControl::Gather(std::int32_t ticks) {
    gathered_ = ticks > 0 ? std::min(gathered_ + ticks, kMostForward)
                          : std::max(gathered_ + ticks, kMostBackward);
}

// A step whose ticks net out to nothing is skipped, not taken for the end of
// the movement: only the unit's 0 or the idle end ends it.
void VNL_DriverJogControl::Execute(std::int32_t value, ControlAxis axis, VNL_MIDIMessage* message) {
    const double now = timer_ ? timer_->Now() : 0.0;
    if (value == 0) {
        gathered_ = 0;
        lastStep_ = now;
        VNL_DriverContinuousControl::Execute(0, axis, message);
        return;
    }
    Gather(value);
    const bool due = !InTimer() || now >= lastStep_ + stepInterval_;
    const std::int32_t ticks = due ? std::exchange(gathered_, 0) : 0;
    if (ticks == 0) {
        // Still turning: the idle end counts from the last tick.
        lastRun_ = now;
        return;
    }
    lastStep_ = now;
    VNL_DriverContinuousControl::Execute(ticks, axis, message);
}

void VNL_DriverJogControl::TimerWorkTask(void* context) {
    if (gathered_ != 0) {
        VNL_DriverControl::Execute(std::exchange(gathered_, 0), ControlAxis::First, nullptr);
    }
    VNL_DriverContinuousControl::TimerWorkTask(context);
}
