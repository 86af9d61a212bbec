#pragma once
// An LCD button (of a stand-alone KDW or KDW2 unit, or of the 24-channel
// unit on its own) whose content the host application decides, in one of two
// ways chosen by "VNLMode":
// - native (1, also without the key): the host sends the unit's own
//   LCD-button commands (screen mode, screen data, colours); the action keeps
//   its model of the button's screen and passes the command on to the unit;
// - emulation (2): the host writes an emulated surface's LCD (modes A and B);
//   the button shows the seven characters of the host's strip above it
//   (buttons 0 to 7), upper line over lower, and sends the unit each line
//   that changes.
// The display control asks the mode, the screen layout and the text when it
// draws.

#include <cstdint>
#include <span>
#include <string>

#include "VNL_MIDI_Drivers/actions/displays/EmulatedDisplayResponder.h"
#include "VNL_MIDI_Drivers/actions/displays/VNL_DriverDisplayAction.h"

class Tessel_HiResButtonDisplayMIDIorEmulationAction final : public VNL_DriverDisplayAction,
                                                             public EmulatedDisplayResponder {
  public:
    static constexpr std::uint32_t kActionType = 0x10070A;
    static constexpr std::int32_t kNativeMIDI = 1;
    static constexpr std::int32_t kEmulation = 2;
    static constexpr std::int32_t kTextDisplay = 0;
    static constexpr std::int32_t kIconDisplay = 1;

    Tessel_HiResButtonDisplayMIDIorEmulationAction(const vnl::plist::Dict& dictionary,
                                                   VNL_DriverControl* owningControl);

    std::uint32_t ActionType() const override { return kActionType; }
    void SetOwningControl(VNL_DriverControl* control) override;
    // Sends the unit the screen layout the button shows.
    void Activate() override;
    // An emulating button takes the new mode's letter and device byte.
    void EmulationModeChanged() override;
    // The text in emulation and in native text mode; nothing for an icon.
    std::uint32_t GetDisplayText(char* buffer, std::uint32_t size) override;

    std::int32_t GetLineCount() const;
    std::int32_t GetCharactersPerLine() const;
    std::int32_t GetMode() const { return mode_; }
    std::int32_t GetMIDIDisplayMode() const { return midiDisplayMode_; }
    std::int32_t GetMIDIIconNumber() const { return iconNumber_; }
    std::uint8_t OnColour() const { return onColour_; }
    std::uint8_t OffColour() const { return offColour_; }
    const std::string& Text() const { return text_; }

    std::uint32_t UnmapMessage(std::span<const std::uint8_t> message,
                               std::span<std::uint8_t> out) override;
    std::uint32_t UnmappedMessageLength() override;

    // A host's screen mode (native): false for a byte it does not know,
    // which changes nothing.
    bool SetScreenModeFromMIDI(std::uint8_t modeByte);
    // A host's screen data (native): false when it does not fit the layout.
    bool SetScreenDataFromMIDI(std::span<const std::uint8_t> message);

  private:
    void TakeKeysetMode();
    bool AnswersInThisUnit() const;
    bool UnitHasLCDButtons() const;
    std::uint32_t TakeHostLCD(std::span<const std::uint8_t> message, std::span<std::uint8_t> out);
    std::uint32_t TakeNativeCommand(std::span<const std::uint8_t> message,
                                    std::span<std::uint8_t> out);
    // Whether a 24-channel unit's button number is this button in the bank in view.
    bool IsBankButton(std::uint8_t button) const;
    void TakeColours(std::uint8_t on, std::uint8_t off);
    // Screen mode or data; the message passed on to the unit, or nothing.
    std::uint32_t TakeScreenCommand(std::uint8_t command, std::span<const std::uint8_t> message,
                                    std::span<std::uint8_t> out);

    std::string text_;
    std::int32_t mode_ = kNativeMIDI;
    std::uint8_t onColour_ = 0;
    std::uint8_t offColour_ = 0;
    std::int32_t midiDisplayMode_ = kTextDisplay;
    std::int32_t lineCount_ = 2;
    std::int32_t charactersPerLine_ = 7;
    std::int32_t iconNumber_ = 0;
    // The host LCD strip above the button, none past the eighth button.
    bool hasStrip_ = false;
    std::uint8_t upperStripOffset_ = 0;
    std::uint8_t lowerStripOffset_ = 0;
};
