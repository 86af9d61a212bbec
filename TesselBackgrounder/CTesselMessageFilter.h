#pragma once
// The main unit's relay filter. Applications that talk to the unit through a
// relay resend the same state over and over; what would change nothing on the
// unit is dropped here: repeats of a misc switch's state, of the timecode
// digits and of the decimal points, and switch messages for switches that do
// not respond to MIDI. Everything else passes unchanged. The relay counts
// what is dropped, by reason, in its drop lines.
//
// A misc switch comes as a control change on channel 16 (controller 0x12 on,
// 0x13 off, the switch number as value) or as the unit's exclusive 'B'
// command; both forms share one remembered state per switch.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "TesselBackgrounder/CMessageFilter.h"

class CTesselMessageFilter : public CMessageFilter {
  public:
    static constexpr std::size_t kMiscSwitchCount = 61;
    static constexpr std::size_t kDigitCount = 8;
    static constexpr std::size_t kDecimalPointCount = 2;

    // Per misc switch number: whether the switch answers MIDI at all.
    static const std::array<bool, kMiscSwitchCount> sMiscSwitchRespondsToMIDI;

    CTesselMessageFilter();

    void Initialize() override;

  protected:
    Verdict Judge(std::span<const std::uint8_t> message) override;

  private:
    // A value no real state has, so the first message of each kind passes.
    static constexpr std::uint8_t kUnknownState = 0xFF;

    Verdict JudgeExclusive(std::span<const std::uint8_t> message);
    Verdict FilterMiscSwitch(std::uint8_t number, std::uint8_t state);
    Verdict FilterWriteDigitsCommand(std::span<const std::uint8_t> digits);
    Verdict FilterWriteDPCommand(std::span<const std::uint8_t> points);

    std::array<std::uint8_t, kMiscSwitchCount> switchStates_{};
    std::array<std::uint8_t, kDigitCount> digits_{};
    std::array<std::uint8_t, kDecimalPointCount> decimalPoints_{};
};
