/*
 * Counts admitted bytes under a mutex, so the MIDI server's threads and the executor share one
 * count.
 */
#include "VNL_MIDI_Drivers/core/driver/host/HostMIDIBacklog.h"

#include <algorithm>

#include <string>

bool HostMIDIBacklog::Admit(std::size_t bytes) {
    std::lock_guard lock(mutex_);
    // Comparing against the room left avoids overflowing pending_ + bytes; pending_ stays within
    // the limit because only sends that fit are added.
    if (bytes <= limit_ - pending_) {
        pending_ += bytes;
        return true;
    }
    drops_.add(bytes, "the driver is behind by " + std::to_string(pending_) + " bytes (limit " +
                          std::to_string(limit_) + ")");
    return false;
}

void HostMIDIBacklog::Release(std::size_t bytes) {
    std::lock_guard lock(mutex_);
    pending_ -= std::min(bytes, pending_);
}

std::size_t HostMIDIBacklog::PendingBytes() const {
    std::lock_guard lock(mutex_);
    return pending_;
}
