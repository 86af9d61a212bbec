/*
 * Builds the mode A responder on kModeATables and joins its keyset's unmapper at once.
 */
#include "VNL_MIDI_Drivers/model/responders/VNL_Driver_EmulationModeAResponder.h"

VNL_Driver_EmulationModeAResponder::VNL_Driver_EmulationModeAResponder(VNL_DriverKeyset* keyset)
    : EmulationSysExResponder(keyset, VNL_DriverEmulationConstants::kModeATables) {
    SetRespondsToMIDI(true);
}
