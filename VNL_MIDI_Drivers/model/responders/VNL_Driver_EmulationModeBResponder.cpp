/*
 * Builds the mode B responder on kModeBTables and joins its keyset's unmapper at once.
 */
#include "VNL_MIDI_Drivers/model/responders/VNL_Driver_EmulationModeBResponder.h"

VNL_Driver_EmulationModeBResponder::VNL_Driver_EmulationModeBResponder(VNL_DriverKeyset* keyset)
    : EmulationSysExResponder(keyset, VNL_DriverEmulationConstants::kModeBTables) {
    SetRespondsToMIDI(true);
}
