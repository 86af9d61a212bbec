#pragma once
// A HostMIDIOutput that keeps what actions and responders send applications,
// at once and deferred apart, with the owner keyset's lock as the test sets
// it.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "VNL_MIDI_Drivers/services/HostMIDIOutput.h"

namespace vnl::driver_fakes {

class FakeHostMIDIOutput : public HostMIDIOutput {
  public:
    void MIDIToHost(const std::uint8_t* flagged, std::size_t length) override {
        sent.emplace_back(flagged, flagged + length);
    }
    void DeferResponse(const std::uint8_t* flagged, std::size_t length, bool) override {
        deferred.emplace_back(flagged, flagged + length);
    }
    bool OwnerLockHoldsForHost(VNL_DriverModelData&) const override { return ownerLockHolds; }

    bool ownerLockHolds = false;
    std::vector<std::vector<std::uint8_t>> sent;
    std::vector<std::vector<std::uint8_t>> deferred;
};

}  // namespace vnl::driver_fakes
