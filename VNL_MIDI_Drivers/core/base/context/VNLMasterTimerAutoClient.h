#pragma once
// A master-timer client that is registered from construction to destruction;
// it first runs at the first tick after construction.

#include "VNL_MIDI_Drivers/core/base/context/VNLMasterTimerClient.h"

class VNLMasterTimerAutoClient : public VNLMasterTimerClient {
  public:
    VNLMasterTimerAutoClient(VNLMasterTimer* timer, double interval);
};
