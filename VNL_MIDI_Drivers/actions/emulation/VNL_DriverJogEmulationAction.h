#pragma once
// The jog wheel as the emulated surface's jog wheel. Mode C (HUI): every
// step sends the scroll controller with a speed from the jog curve (faster
// with the stored jog speed). Modes A and B: one relative controller 0x3C
// for every fourth tick, the tick count starting again when the wheel
// stops. The jog takes no feedback from the host.

#include <array>
#include <cstdint>

#include "VNL_MIDI_Drivers/actions/emulation/VNL_DriverEmulationAction.h"

class VNL_DriverJogEmulationAction : public VNL_DriverEmulationAction {
  public:
    // Made for archive code 0x506; it reports the encoder's type.
    static constexpr std::uint32_t kActionType = 0x206;
    static constexpr std::uint8_t kHUIScrollController = 0x0D;
    static constexpr std::uint8_t kJogController = 0x3C;
    static constexpr std::uint32_t kTicksPerMessage = 4;
    static constexpr std::array<std::int32_t, 65> kJogCurve{
        0,  1,  3,  5,  7,  10, 13, 16, 20, 24, 28, 33, 38, 43, 49, 55, 61, 63, 63, 63, 63, 63,
        63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63,
        63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63};

    VNL_DriverJogEmulationAction(const vnl::plist::Dict& dictionary,
                                 VNL_DriverControl* owningControl);

    std::uint32_t ActionType() const override { return kActionType; }
    void Execute(ControlAxis axis, std::int32_t value, VNL_MIDIMessage* message) override;
    std::uint32_t GetInputMessage(ControlAxis axis, std::int32_t value,
                                  std::span<std::uint8_t> buffer) override;
    std::uint32_t StatusBytes(std::span<std::uint8_t> buffer) override;
    std::uint32_t MappedMessage(std::span<std::uint8_t>) override { return 0; }
    std::uint32_t UnmappedMessageLength() override { return 0; }
    std::uint32_t UnmapMessage(std::span<const std::uint8_t>, std::span<std::uint8_t>) override {
        return 0;
    }

    std::int32_t JogSpeed() const { return jogSpeed_; }

  private:
    std::uint32_t ticks_ = 0;
    std::int32_t jogSpeed_;
};
