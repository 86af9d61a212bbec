#pragma once
// Text laid out in lines on a high-resolution LCD button: the text holds the
// lines separated by newlines; the line count chooses the button's screen
// layout and with it the characters per line. Activation switches the
// button's screen to that layout before the display draws the text.
//
// Both numbers come from the stored keyset and are kept within what the
// button can show (at most four lines of at most ten characters).

#include <cstdint>

#include "VNL_MIDI_Drivers/actions/displays/VNL_DriverLCDTextDisplayAction.h"

class Tessel_HiResButtonDisplayTextAction : public VNL_DriverLCDTextDisplayAction {
  public:
    static constexpr std::uint32_t kActionType = 0x100701;
    static constexpr std::int32_t kMaxLineCount = 4;
    static constexpr std::int32_t kMaxCharactersPerLine = 10;

    Tessel_HiResButtonDisplayTextAction(const vnl::plist::Dict& dictionary,
                                        VNL_DriverControl* owningControl);

    std::uint32_t ActionType() const override { return kActionType; }
    void Activate() override;

    virtual std::uint32_t GetLineCount() const { return lineCount_; }
    virtual std::uint32_t GetCharactersPerLine() const { return charactersPerLine_; }

  private:
    std::uint32_t lineCount_ = 0;
    std::uint32_t charactersPerLine_ = 0;
};
