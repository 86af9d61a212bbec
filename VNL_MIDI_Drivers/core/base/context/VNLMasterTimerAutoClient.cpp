/*
 * Registers the client with its timer on construction; setting registered_ lets the base
 * destructor remove it.
 */
#include "VNL_MIDI_Drivers/core/base/context/VNLMasterTimerAutoClient.h"

#include "VNL_MIDI_Drivers/core/base/context/VNLMasterTimer.h"

VNLMasterTimerAutoClient::VNLMasterTimerAutoClient(VNLMasterTimer* timer, double interval)
    : VNLMasterTimerClient(timer, interval) {
    if (timer_) {
        timer_->AddClient(this);
        registered_ = true;
    }
}
