/*
 * Passes the model's keyset-activation requests on. HUI mode changes go straight to the I/O
 * processor, and running-application questions go to the global IsAplicationRunning with the
 * context's front-application observer.
 */
#include "VNL_MIDI_Drivers/core/driver/processor/KeysetActivationLink.h"

#include "VNL_MIDI_Drivers/core/base/context/DriverContext.h"
#include "VNL_MIDI_Drivers/core/driver/processor/VNL_IOProcessor.h"
#include "VNL_MIDI_Drivers/core/driver/runtime/VNL_Driver_FrontAppObserver.h"

void KeysetActivationLink::SetHUIMode(bool on) {
    processor_.SetHUIMode(on);
}

bool KeysetActivationLink::IsAplicationRunning(const char* bundleIdentifier,
                                               std::uint32_t signature) {
    return ::IsAplicationRunning(context_.FrontAppObserver(), bundleIdentifier, signature);
}
