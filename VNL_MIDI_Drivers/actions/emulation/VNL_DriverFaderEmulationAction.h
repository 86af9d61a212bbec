#pragma once
// A fader as a fader of the emulated surface (modes A and B): every movement
// is a 14-bit pitch bend on channel index + 1 (index at most 8), and the
// host's pitch bend on that channel moves the motorised fader back unless the
// user touches it. Keysets of Final Cut Pro ('KeyG') follow that
// application's own fader curve both ways (kFCPToKDSAFaderValMapping: the
// pitch-bend value of each 8-bit position).
//
// A fader of a stand-alone KD, KDW or KDW2 unit runs from 0 to 255, attached
// to the main unit from 0 to 127; both reach the top of the 14-bit range.

#include <array>
#include <cstdint>

#include "VNL_MIDI_Drivers/actions/emulation/VNL_DriverEmulationAction.h"

class VNL_DriverFaderEmulationAction : public VNL_DriverEmulationAction {
  public:
    static constexpr std::uint32_t kActionType = 0x606;
    static constexpr std::uint32_t kFinalCutProSignature = 0x4B657947;  // 'KeyG'
    static constexpr std::int32_t kMaxFaderChannel = 8;
    static constexpr std::size_t kPositions = 256;
    using ValueMap = std::array<std::uint32_t, kPositions>;
    using ByteMap = std::array<std::array<std::uint8_t, 2>, kPositions>;
    // Position -> Final Cut Pro's pitch-bend value, never decreasing.
    static const ValueMap kFCPToKDSAFaderValMapping;
    // The same values as pitch-bend bytes: low seven bits, then high seven bits.
    static const ByteMap kKDSAToFCPFaderValMapping;

    VNL_DriverFaderEmulationAction(const vnl::plist::Dict& dictionary,
                                   VNL_DriverControl* owningControl);

    std::uint32_t ActionType() const override { return kActionType; }
    std::uint32_t GetInputMessage(ControlAxis axis, std::int32_t value,
                                  std::span<std::uint8_t> buffer) override;
    std::uint32_t StatusBytes(std::span<std::uint8_t> buffer) override;
    std::uint32_t MappedMessage(std::span<std::uint8_t>) override { return 0; }
    std::uint32_t UnmappedMessageLength() override { return 0; }
    // The host's pitch bend: the fader's position on the unit, unless its
    // layer is not the selected one or the user touches the fader.
    std::uint32_t UnmapMessage(std::span<const std::uint8_t> message,
                               std::span<std::uint8_t> out) override;

    void MapTesselValueToFCPValue(std::uint32_t value, std::uint8_t& low, std::uint8_t& high) const;
    std::uint8_t MapFCPValueToTesselValue(std::uint8_t low, std::uint8_t high) const;
    static std::uint32_t PickClosest(std::uint32_t a, std::uint32_t b, std::uint32_t value);

    std::uint8_t StatusByte() const { return status_; }
    bool FinalCutPro() const { return finalCutPro_; }

  private:
    struct Standalone {
        bool kd = false, kdw = false, kdw2 = false;
        bool any() const { return kd || kdw || kdw2; }
    };
    Standalone StandaloneUnits() const;

    std::uint8_t status_ = 0;
    bool finalCutPro_ = false;
};
