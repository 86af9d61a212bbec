/*
 * Passes bytes and relay records for the unit to the hardware output put in by SetDriver, and
 * reads seconds from the master timer. Each call checks its pointer first and, without one, falls
 * back to -1, true, doing nothing or 0.
 */
#include "VNL_MIDI_Drivers/core/base/context/DriverContext.h"

#include "VNL_MIDI_Drivers/core/base/context/VNLMasterTimer.h"
#include "VNL_MIDI_Drivers/services/HardwareOutput.h"

std::int64_t DriverContext::MIDIToHardware(const std::uint8_t* bytes, std::size_t length) const {
    return hardware_ ? hardware_->MIDIToHardware(bytes, length) : -1;
}

bool DriverContext::TakesRelayed(std::size_t length) const {
    // Answers true without hardware, so a caller goes on to RelayToHardware, which then drops the
    // bytes.
    return !hardware_ || hardware_->TakesRelayed(length);
}

void DriverContext::RelayToHardware(std::uint32_t relay, const std::uint8_t* bytes,
                                    std::size_t length) const {
    if (hardware_) {
        hardware_->RelayToHardware(relay, bytes, length);
    }
}

void DriverContext::RelayRefused(std::uint32_t relay, std::size_t length,
                                 std::string_view why) const {
    if (hardware_) {
        hardware_->RelayRefused(relay, length, why);
    }
}

double DriverContext::Now() const {
    return masterTimer_ ? masterTimer_->Now() : 0;
}
