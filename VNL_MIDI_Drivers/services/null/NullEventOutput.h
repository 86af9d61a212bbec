#pragma once
// The desktop while nothing posts to it (no event poster yet, or a part built
// on its own): every event goes nowhere.

#include "VNL_MIDI_Drivers/services/EventOutput.h"

class NullEventOutput final : public EventOutput {
  public:
    void PostKeystroke(std::uint16_t, std::uint16_t, bool) override {}
    void PostMouseStartEvent(vnl::events::Point, std::uint16_t, bool) override {}
    void PostMouseContinueEvent(vnl::events::Point, std::uint16_t, bool) override {}
    void PostMouseEndEvent(vnl::events::Point, std::uint16_t, bool) override {}
    void PostMouseStartAtPointer(std::uint16_t, bool) override {}
    void PostMouseContinueBy(vnl::events::Point, std::uint16_t, bool) override {}
    void PostMouseEndAtPointer(std::uint16_t, bool) override {}
    void PostHorizontalScrollWheelContinueEvent(std::int32_t) override {}
    void PostVerticalScrollWheelContinueEvent(std::int32_t) override {}
};
