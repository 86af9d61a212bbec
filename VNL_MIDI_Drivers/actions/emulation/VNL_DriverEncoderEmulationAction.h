#pragma once
// An encoder as a control of the emulated surface, by emulated group:
//   0  a V-Pot: relative controller 0x10 + (index & 7), magnitude in the low
//      six bits and 0x40 for a turn to the left;
//   1  a fader channel: pitch bend on channel index + 1 (index at most 8),
//      absolute from an absolute control, else accumulated from the turns
//      (0 to 16383); the host's pitch bend on that channel moves it back;
//   2  the emulated display's scroll position (0 to 32), nothing to the host.
// Turns are weighted first: 2 or 3 to the right count twice, more than 3
// four times; then every turn counts double.

#include <cstdint>

#include "VNL_MIDI_Drivers/actions/emulation/VNL_DriverEmulationAction.h"

class VNL_DriverEncoderEmulationAction : public VNL_DriverEmulationAction {
  public:
    static constexpr std::uint32_t kActionType = 0x206;
    enum EmulatedGroupKind : std::int32_t {
        kVPotGroup = 0,
        kFaderGroup = 1,
        kDisplayScrollGroup = 2
    };
    static constexpr std::int32_t kMaxFaderChannel = 8;
    static constexpr std::uint8_t kVPotBase = 0x10;
    static constexpr std::int32_t kMaxAccumulated = 16383;
    static constexpr std::int32_t kAccumulatedStep = 8;
    static constexpr std::uint32_t kMaxScrollAmount = 32;

    VNL_DriverEncoderEmulationAction(const vnl::plist::Dict& dictionary,
                                     VNL_DriverControl* owningControl);

    std::uint32_t ActionType() const override { return kActionType; }
    void Execute(ControlAxis axis, std::int32_t value, VNL_MIDIMessage* message) override;
    std::uint32_t GetInputMessage(ControlAxis axis, std::int32_t value,
                                  std::span<std::uint8_t> buffer) override;
    std::uint32_t StatusBytes(std::span<std::uint8_t> buffer) override;
    std::uint32_t MappedMessage(std::span<std::uint8_t>) override { return 0; }
    std::uint32_t UnmappedMessageLength() override { return 0; }
    // The host's pitch bend: later turns go on from its value; an absolute
    // control is moved to it.
    std::uint32_t UnmapMessage(std::span<const std::uint8_t> message,
                               std::span<std::uint8_t> out) override;
    void ExecuteDisplayScroll(ControlAxis axis, std::int32_t value);

    std::uint8_t StatusByte() const { return status_; }
    std::int32_t AccumulatedValue() const { return accumulated_; }

  private:
    bool OwnerIsAbsolute() const;

    std::int32_t accumulated_ = 0;
    std::uint8_t status_ = 0;
};
