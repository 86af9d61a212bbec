#pragma once
// A UnitOutput that keeps every message the model hands it, in order: a test
// of feedback sees exactly the bytes, with no output queue or unit rules in
// between.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "VNL_MIDI_Drivers/services/UnitOutput.h"

namespace vnl::driver_fakes {

class FakeUnitOutput : public UnitOutput {
  public:
    void QueueToUnit(const std::uint8_t* bytes, std::size_t length) override {
        sent.emplace_back(bytes, bytes + length);
    }

    std::vector<std::vector<std::uint8_t>> sent;
};

}  // namespace vnl::driver_fakes
