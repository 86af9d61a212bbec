#pragma once
// A fixed text the user typed for an LCD line ("VNLDisplayTxt"). The text is
// kept only when it fits the unit's 127-byte text buffer; a longer one is
// dropped whole, so the display shows blanks rather than a cut text.

#include <cstddef>
#include <cstdint>
#include <string>

#include "VNL_MIDI_Drivers/actions/displays/VNL_DriverLCDDisplayAction.h"

class VNL_DriverLCDTextDisplayAction : public VNL_DriverLCDDisplayAction {
  public:
    static constexpr std::uint32_t kActionType = 0x100001;
    // The text with its terminating zero.
    static constexpr std::size_t kTextBufferSize = 128;

    VNL_DriverLCDTextDisplayAction(const vnl::plist::Dict& dictionary,
                                   VNL_DriverControl* owningControl);

    std::uint32_t ActionType() const override { return kActionType; }
    std::uint32_t GetDisplayText(char* buffer, std::uint32_t size) override;

    const std::string& Text() const { return text_; }

  private:
    std::string text_;
};
