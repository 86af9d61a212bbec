#pragma once
// A trackball's special action. Each movement is scaled by the keyset's
// trackball sensitivity (50 leaves it as it is) and kept per axis until the
// ball stops; in raw Ethernet mode the relay gets it as a controller message
// of the trackball section, one controller per trackball axis.

#include <array>

#include "VNL_MIDI_Drivers/actions/special/VNL_DriverSpecialAction.h"

class VNL_Driver4WaySpecialAction final : public VNL_DriverSpecialAction {
  public:
    static constexpr std::uint32_t kAxisCount = 2;

    using VNL_DriverSpecialAction::VNL_DriverSpecialAction;

    std::uint32_t ActionType() const override { return 0x305; }
    void Execute(ControlAxis axis, std::int32_t value, VNL_MIDIMessage* message) override;
    void ExecuteRawEthernetMode(ControlAxis axis, std::int32_t value,
                                VNL_MIDIMessage* message) override;

    // The movement as the sensitivity scales it, within a seven-bit signed
    // data byte.
    static std::int32_t ScaledMovement(std::int32_t value, float sensitivity);

  private:
    struct AxisMovement {
        std::int32_t scaled = 0;
        bool present = false;
    };
    std::array<AxisMovement, kAxisCount> axes_{};
};
