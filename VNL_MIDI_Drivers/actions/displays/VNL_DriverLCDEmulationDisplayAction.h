#pragma once
// An LCD line that shows one line of an emulated surface's LCD as the host
// application writes it (emulation modes A and B). The host believes it
// writes two lines of 56 characters, eight strips of seven (offsets 0 to 55
// the upper line, 56 to 111 the lower); the action keeps the line it shows
// ("VNLDisplaySrc": 0 the upper line, any other value the lower) as 64
// characters, each strip followed by a space. The display shows the line from
// the keyset's emulated-display scroll amount on, as far as its "Width"
// reaches, and every host write sends the unit that shown part at once.
//
// Archive keys, read in order while present: "VNLDisplaySrc",
// "VNLControlIndex", "VNLCount", "Width" (the two in between are not used).
// A missing or non-positive width shows an empty line.

#include <cstdint>
#include <span>
#include <string>

#include "VNL_MIDI_Drivers/actions/displays/EmulatedDisplayResponder.h"
#include "VNL_MIDI_Drivers/actions/displays/VNL_DriverLCDDisplayAction.h"

class VNL_DriverLCDEmulationDisplayAction final : public VNL_DriverLCDDisplayAction,
                                                  public EmulatedDisplayResponder {
  public:
    static constexpr std::uint32_t kActionType = 0x100003;
    // The kept line: eight cells of seven host characters and a space.
    static constexpr std::size_t kLineLength = 64;

    VNL_DriverLCDEmulationDisplayAction(const vnl::plist::Dict& dictionary,
                                        VNL_DriverControl* owningControl);

    std::uint32_t ActionType() const override { return kActionType; }
    void SetOwningControl(VNL_DriverControl* control) override;
    void EmulationModeChanged() override;
    std::uint32_t GetDisplayText(char* buffer, std::uint32_t size) override;

    std::uint32_t UnmappedMessageLength() override;
    // Takes a host LCD write for the line it shows into the kept line and
    // writes the unit's message for the shown part.
    std::uint32_t UnmapMessage(std::span<const std::uint8_t> message,
                               std::span<std::uint8_t> out) override;

    // Where the shown part of the line starts and how long it is.
    void CalcScrollParameters(std::uint32_t& scroll, std::uint32_t& length) const;

    const std::string& LineText() const { return lineText_; }
    std::int32_t DisplaySource() const { return displaySource_; }

  private:
    // The width, bounded to the kept line; 0 when the key is missing.
    std::uint32_t Width() const;
    bool AnswersInThisUnit() const;
    // Writes the host characters at a host offset of the shown line.
    void TakeCharacters(std::size_t offset, std::span<const std::uint8_t> characters);

    std::string lineText_;
    std::int32_t displaySource_ = 0;
    std::int32_t width_ = 0;
};
