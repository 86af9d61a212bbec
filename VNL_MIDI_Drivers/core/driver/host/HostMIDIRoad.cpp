/*
 * Forwards flagged MIDI and deferred responses to the context's current driver, doing nothing when
 * there is none. The owner-lock question is answered by the lock it was given.
 */
#include "VNL_MIDI_Drivers/core/driver/host/HostMIDIRoad.h"

#include "VNL_MIDI_Drivers/core/base/context/DriverContext.h"
#include "VNL_MIDI_Drivers/core/driver/processor/OwnerKeysetLock.h"
#include "VNL_MIDI_Drivers/core/driver/runtime/VNLMIDIDriverBase.h"

void HostMIDIRoad::MIDIToHost(const std::uint8_t* flagged, std::size_t length) {
    // The driver is looked up on every call, so a driver set or cleared later is followed.
    if (VNLMIDIDriverBase* driver = context_.Driver()) {
        driver->MIDIToHost(flagged, length);
    }
}

void HostMIDIRoad::DeferResponse(const std::uint8_t* flagged, std::size_t length, bool fireNow) {
    if (VNLMIDIDriverBase* driver = context_.Driver()) {
        driver->DeferResponse(flagged, length, fireNow);
    }
}

bool HostMIDIRoad::OwnerLockHoldsForHost(VNL_DriverModelData& model) const {
    return lock_.HoldsForHost(model);
}
