#include "VNL_MIDI_Drivers/core/KestrelPeripheralStatus.h"

KestrelPeripheralStatus* KestrelPeripheralStatus::sCurrent = nullptr;

KestrelPeripheralStatus::KestrelPeripheralStatus() {
    sCurrent = this;
}

KestrelPeripheralStatus::KestrelPeripheralStatus(std::uint32_t first, std::uint32_t second,
                                                 std::uint32_t third)
    : statuses_{first, second, third} {
    sCurrent = this;
}

// Only the record in force is forgotten: an older one going away must not leave
// the newer one unreachable.
KestrelPeripheralStatus::~KestrelPeripheralStatus() {
    if (sCurrent == this) {
        sCurrent = nullptr;
    }
}

KestrelPeripheralStatus* KestrelPeripheralStatus::Current() {
    return sCurrent;
}

std::uint32_t KestrelPeripheralStatus::Status(std::size_t peripheral) const {
    return peripheral < statuses_.size() ? statuses_[peripheral] : 0;
}
