/*
 * Joins the master timer on construction when one exists; the registered flag lets the base
 * destructor remove it.
 */
#include "VNL_MIDI_Drivers/core/VNLMasterTimerAutoClient.h"

#include "VNL_MIDI_Drivers/core/VNLMasterTimer.h"

VNLMasterTimerAutoClient::VNLMasterTimerAutoClient(double interval)
    : VNLMasterTimerClient(interval) {
    if (auto* timer = VNLMasterTimer::MasterTimer()) {
        timer->AddClient(this);
        registered_ = true;
    }
}
