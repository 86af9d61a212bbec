#pragma once
// The jog wheel's special action. In raw Ethernet mode the relay gets the
// first tick of each direction at once, then one message of 15 ticks
// whenever more than 15 further ticks have gathered, and one zero when the
// wheel stops, so a fast wheel cannot flood the relay.

#include <optional>

#include "VNL_MIDI_Drivers/actions/special/VNL_DriverSpecialAction.h"

class VNL_DriverJogSpecialAction final : public VNL_DriverSpecialAction {
  public:
    static constexpr std::int32_t kLargestStep = 15;

    using VNL_DriverSpecialAction::VNL_DriverSpecialAction;

    std::uint32_t ActionType() const override { return 0x505; }
    void ExecuteRawEthernetMode(ControlAxis axis, std::int32_t value,
                                VNL_MIDIMessage* message) override;

  private:
    // The step to send for a tick count, if one is due.
    std::optional<std::int32_t> StepFor(std::int32_t value);

    std::int32_t accumulator_ = 0;
};
