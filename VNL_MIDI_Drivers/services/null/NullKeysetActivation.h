#pragma once
// A keyset made active while no processor runs: no unit to switch into HUI
// mode, and no application counts as running, so no owner keyset locks.

#include "VNL_MIDI_Drivers/services/KeysetActivation.h"

class NullKeysetActivation final : public KeysetActivation {
  public:
    void SetHUIMode(bool) override {}
    bool IsAplicationRunning(const char*, std::uint32_t) override { return false; }
};
