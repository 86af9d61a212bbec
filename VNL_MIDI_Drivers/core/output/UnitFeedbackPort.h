#pragma once
// The model's way to the unit: controls and display actions hand their
// feedback here. The road behind it (the connected unit's output queue in the
// product, a recorder in tests) is the I/O processor's to choose, and it is
// handed in as a callable so that the port, and with it the model, knows
// nothing of the processor.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

#include "VNL_MIDI_Drivers/services/UnitOutput.h"

class UnitFeedbackPort : public UnitOutput {
  public:
    using Road = std::function<void(const std::uint8_t* bytes, std::size_t length)>;

    explicit UnitFeedbackPort(Road road) : road_(std::move(road)) {}

    void QueueToUnit(const std::uint8_t* bytes, std::size_t length) override {
        road_(bytes, length);
    }

  private:
    Road road_;
};
