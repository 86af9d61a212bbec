#pragma once
// A master-timer client registered on demand: it first runs one interval after
// AddToMasterTimer.

#include "VNL_MIDI_Drivers/core/base/context/VNLMasterTimerClient.h"

class VNLMasterTimerTriggeredClient : public VNLMasterTimerClient {
  public:
    VNLMasterTimerTriggeredClient(VNLMasterTimer* timer, double interval);

    void AddToMasterTimer();
    void RemoveFromMasterTimer();
};
