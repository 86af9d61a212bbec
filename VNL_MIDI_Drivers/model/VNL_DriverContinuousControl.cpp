/*
 * Continuous controls share an idle-end timer on the model's master timer. A nonzero value stamps
 * the current time and registers the control with the timer once per run. A zero value unregisters
 * it and clears the flag. When the timer triggers the client, TimerWorkTask feeds a zero through
 * the same Execute, so an idle end looks to the base control like a real zero. Every value, zero
 * or not, is still passed on to VNL_DriverControl::Execute after this bookkeeping.
 */
#include "VNL_MIDI_Drivers/model/VNL_DriverContinuousControl.h"

#include "VNL_MIDI_Drivers/core/runtime/VNLMasterTimer.h"
#include "VNL_MIDI_Drivers/model/VNL_DriverModelData.h"

VNL_DriverContinuousControl::VNL_DriverContinuousControl(std::uint32_t type, ControlName name,
                                                         VNL_DriverModelData* model,
                                                         VNL_DriverKeyset* keyset,
                                                         VNL_DriverLayer* layer,
                                                         std::uint32_t group, std::uint32_t index,
                                                         bool respondsToMIDI, bool absolute)
    : VNL_DriverControl(type, std::move(name), model, keyset, layer, group, index, respondsToMIDI),
      VNLMasterTimerTriggeredClient(MasterTimerOf(model), kIdleEndInterval),
      absolute_(absolute) {}

VNL_DriverContinuousControl::VNL_DriverContinuousControl(const vnl::plist::Dict& dictionary,
                                                         VNL_DriverModelData* model,
                                                         VNL_DriverKeyset* keyset,
                                                         VNL_DriverLayer* layer,
                                                         std::uint32_t group, std::uint32_t index,
                                                         bool respondsToMIDI, bool absolute)
    : VNL_DriverControl(dictionary, model, keyset, layer, group, index, respondsToMIDI),
      VNLMasterTimerTriggeredClient(MasterTimerOf(model), kIdleEndInterval),
      absolute_(absolute) {}

void VNL_DriverContinuousControl::Execute(std::int32_t value, std::uint32_t axis,
                                          VNL_MIDIMessage* message) {
    if (value != 0) {
        // Without a timer, lastRun_ keeps its previous value, but registration below still runs.
        if (timer_) {
            lastRun_ = timer_->Now();
        }
        // The flag keeps repeated nonzero values from registering again; while the run lasts, each
        // one only refreshes lastRun_.
        if (!inTimer_) {
            inTimer_ = true;
            AddToMasterTimer();
        }
    } else {
        // Removal comes before clearing the flag, so a zero arriving while not registered still
        // calls RemoveFromMasterTimer.
        RemoveFromMasterTimer();
        inTimer_ = false;
    }
    VNL_DriverControl::Execute(value, axis, message);
}

void VNL_DriverContinuousControl::TimerWorkTask(void*) {
    // Axis 0 and no message are passed because the zero is generated here, not received from the
    // unit.
    Execute(0, 0, nullptr);
}
