#pragma once
// The timecode display as the emulated surface's ten-digit timecode display
// (emulation modes A and B). The host writes it with a system-exclusive
// message (up to ten characters, the rightmost digit first) or one digit at a
// time with controllers 0x40 to 0x49 (channel 1; channel 16 too for the
// Nuendo keysets). The action keeps the host's digits as ten cells of two
// characters (the character, then "." when its dot is lit, else a space),
// the leftmost first, and sends the unit each digit the host writes.
//
// Before the first host timecode the text is " 01:00:00:00 "; the first one
// makes it the 20-character cell text, and every later write changes only the
// cells it names, as it does on the unit.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "VNL_MIDI_Drivers/actions/displays/EmulatedDisplayResponder.h"
#include "VNL_MIDI_Drivers/actions/displays/VNL_DriverDisplayAction.h"

class VNL_DriverTimecodeEmulationDisplayAction final : public VNL_DriverDisplayAction,
                                                       public EmulatedDisplayResponder {
  public:
    static constexpr std::uint32_t kArchiveType = 0x100203;
    // Reported as the emulated LCD is.
    static constexpr std::uint32_t kActionType = 0x100003;
    static constexpr char kStartText[] = " 01:00:00:00 ";
    static constexpr std::size_t kCellCount = 10;
    static constexpr std::size_t kCellTextLength = 2 * kCellCount;

    VNL_DriverTimecodeEmulationDisplayAction(const vnl::plist::Dict& dictionary,
                                             VNL_DriverControl* owningControl);

    std::uint32_t ActionType() const override { return kActionType; }
    void SetOwningControl(VNL_DriverControl* control) override;
    void EmulationModeChanged() override;
    std::uint32_t GetDisplayText(char* buffer, std::uint32_t size) override;

    std::uint32_t StatusBytes(std::span<std::uint8_t> buffer) override;
    std::uint32_t UnmappedMessageLength() override;
    std::uint32_t UnmapMessage(std::span<const std::uint8_t> message,
                               std::span<std::uint8_t> out) override;

    const std::string& TimecodeText() const { return text_; }
    // Whether controllers on channel 16 count too (the Nuendo keysets).
    bool TakesChannel16() const { return alternateChannel_; }

  private:
    std::uint32_t TakeSysExTimecode(std::span<const std::uint8_t> message,
                                    std::span<std::uint8_t> out);
    std::uint32_t TakeControllerDigit(std::span<const std::uint8_t> message,
                                      std::span<std::uint8_t> out);
    // Sets one cell and writes the unit's message for it; the bytes written.
    std::uint32_t SetCell(std::size_t cell, std::uint8_t hostCharacter,
                          std::span<std::uint8_t> out);

    std::string text_;
    bool alternateChannel_ = false;
};
