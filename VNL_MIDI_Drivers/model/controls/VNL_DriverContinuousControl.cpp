/*
 * Gives a moving control an idle end by joining the master timer while its input is non-zero.
 * Execute keeps the registration in step with the value: the first non-zero value adds the control
 * once, and a 0 takes it out. When the timer fires, TimerWorkTask feeds a 0 back through Execute,
 * which ends the registration and lets the action see the end.
 */
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverContinuousControl.h"

#include "VNL_MIDI_Drivers/core/base/context/VNLMasterTimer.h"
#include "VNL_MIDI_Drivers/model/VNL_DriverModelData.h"

VNL_DriverContinuousControl::VNL_DriverContinuousControl(std::uint32_t type, ControlName name,
                                                         const ControlPlace& place, bool absolute)
    : VNL_DriverControl(type, std::move(name), place),
      VNLMasterTimerTriggeredClient(MasterTimerOf(place.model), kIdleEndInterval),
      absolute_(absolute) {}

VNL_DriverContinuousControl::VNL_DriverContinuousControl(const vnl::plist::Dict& dictionary,
                                                         const ControlPlace& place, bool absolute)
    : VNL_DriverControl(dictionary, place),
      VNLMasterTimerTriggeredClient(MasterTimerOf(place.model), kIdleEndInterval),
      absolute_(absolute) {}

void VNL_DriverContinuousControl::Execute(std::int32_t value, ControlAxis axis,
                                          VNL_MIDIMessage* message) {
    // Each non-zero value refreshes lastRun_, so the idle end counts from the latest input rather
    // than from the first.
    if (value != 0) {
        if (timer_) {
            lastRun_ = timer_->Now();
        }
        // inTimer_ guards the registration: a stream of non-zero values adds the control only
        // once.
        if (!inTimer_) {
            inTimer_ = true;
            AddToMasterTimer();
        }
    } else {
        // The control leaves the timer before the action runs with 0, so a 0 from the unit and the
        // timer's own 0 end the movement the same way.
        RemoveFromMasterTimer();
        inTimer_ = false;
    }
    VNL_DriverControl::Execute(value, axis, message);
}

void VNL_DriverContinuousControl::TimerWorkTask(void*) {
    // Ends the movement with a 0 on the first axis and no message.
    Execute(0, ControlAxis::First, nullptr);
}
