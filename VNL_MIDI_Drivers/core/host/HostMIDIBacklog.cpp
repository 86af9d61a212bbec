/*
 * Bounds the bytes admitted but not yet released, with one mutex guarding the counters, since
 * callers on different threads admit and release.
 */
#include "VNL_MIDI_Drivers/core/host/HostMIDIBacklog.h"

#include <algorithm>

#include "platform/log/Log.h"

bool HostMIDIBacklog::Admit(std::size_t bytes) {
    std::lock_guard lock(mutex_);
    // Written as limit_ - pending_ so that it cannot overflow, because pending_ never exceeds
    // limit_; with limit 1000 and 900 pending, 100 bytes are admitted and 101 are refused.
    if (bytes <= limit_ - pending_) {
        pending_ += bytes;
        return true;
    }
    ++dropped_;
    VNL_LOG_LIMITED(LOG_WARNING,
                    "Dropped %zu bytes of MIDI from an application: the driver is behind by %zu "
                    "bytes (limit %zu); %llu send(s) dropped so far",
                    bytes, pending_, limit_, static_cast<unsigned long long>(dropped_));
    return false;
}

void HostMIDIBacklog::Release(std::size_t bytes) {
    std::lock_guard lock(mutex_);
    // Clamped so that releasing more than is pending leaves 0 instead of wrapping.
    pending_ -= std::min(bytes, pending_);
}

std::size_t HostMIDIBacklog::PendingBytes() const {
    std::lock_guard lock(mutex_);
    return pending_;
}

std::uint64_t HostMIDIBacklog::DroppedSends() const {
    std::lock_guard lock(mutex_);
    return dropped_;
}
