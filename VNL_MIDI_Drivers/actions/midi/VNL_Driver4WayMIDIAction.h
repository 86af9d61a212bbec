#pragma once
// A trackball's MIDI action. Custom mode can store a second message for the
// vertical axis ("VNLMMsg2"). Movements are thinned out by the keyset's
// trackball sensitivity: per axis, a movement that comes sooner after the
// last one sent than the sensitivity's interval is dropped; the rest value
// always goes through. An axis beyond the ball's two counts as the first.

#include <array>

#include "VNL_MIDI_Drivers/actions/midi/VNL_DriverMIDIAction.h"

class VNL_Driver4WayMIDIAction final : public VNL_DriverMIDIAction {
  public:
    static constexpr std::uint32_t kAxisCount = 2;

    VNL_Driver4WayMIDIAction(const vnl::plist::Dict& dictionary, VNL_DriverControl* owningControl);

    std::uint32_t ActionType() const override { return 0x304; }
    void Execute(ControlAxis axis, std::int32_t value, VNL_MIDIMessage* message) override;
    std::uint32_t GetCustomMessage(ControlAxis axis, std::int32_t value,
                                   std::uint8_t* buffer) override;

  private:
    static std::uint32_t AxisIndex(ControlAxis axis) {
        return AxisNumber(axis) < kAxisCount ? AxisNumber(axis) : 0;
    }
    // Whether a movement on the axis is due; stamps the axis when it is.
    bool Accept(ControlAxis axis);

    StoredMessage second_;
    std::array<double, kAxisCount> lastAccepted_{};
};
