#pragma once
// The unit output the model's controls and display actions write their
// feedback to. Every message takes the processor's own road to the unit
// (CustomQueueOutputMessage), so the product's acknowledged queue sees it,
// and so does a test that records at that step.

#include <cstddef>
#include <cstdint>

#include "VNL_MIDI_Drivers/services/UnitOutput.h"

class VNL_IOProcessor;

class UnitFeedback final : public UnitOutput {
  public:
    explicit UnitFeedback(VNL_IOProcessor& processor) : processor_(processor) {}

    void QueueToUnit(const std::uint8_t* bytes, std::size_t length) override;

  private:
    VNL_IOProcessor& processor_;
};
