#pragma once
// What the model asks of the driver when a keyset becomes the active one: the
// host protocol it speaks (HUI for Pro Tools and emulation mode C), and
// whether the application that owns a keyset runs, which decides the owner
// keyset's lock.

#include <cstdint>

class KeysetActivation {
  public:
    virtual ~KeysetActivation() = default;
    // Leaving HUI mode puts the unit back in host mode.
    virtual void SetHUIMode(bool on) = 0;
    virtual bool IsAplicationRunning(const char* bundleIdentifier, std::uint32_t signature) = 0;
};
