#pragma once
// Keyset activation for the model: HUI mode is the processor's own state (it
// also decides which host messages pass), so a change goes to the processor;
// whether an application runs is the front-application observer's answer.

#include <cstdint>

#include "VNL_MIDI_Drivers/services/KeysetActivation.h"

class DriverContext;
class VNL_IOProcessor;

class KeysetActivationLink final : public KeysetActivation {
  public:
    KeysetActivationLink(DriverContext& context, VNL_IOProcessor& processor)
        : context_(context), processor_(processor) {}

    void SetHUIMode(bool on) override;
    bool IsAplicationRunning(const char* bundleIdentifier, std::uint32_t signature) override;

  private:
    DriverContext& context_;
    VNL_IOProcessor& processor_;
};
