#pragma once
// An LCD line: the main unit's six lines (display group 0) and the 24-channel
// unit's two lines. A keyset can lay a temporary text over it for about a
// second (a sensitivity value); while it is there the line's own content is
// not sent.

#include <cstdint>
#include <string>
#include <string_view>

#include "VNL_MIDI_Drivers/model/displays/VNL_DriverDisplayControl.h"

class VNL_DriverLCDDisplayControl : public VNL_DriverDisplayControl {
  public:
    using VNL_DriverDisplayControl::VNL_DriverDisplayControl;

    void Display() override;
    void EmulationScrollAmountChanged() override;
    // 40 for lines 0 and 1, 24 for lines 2 to 5, 0 for any other index.
    std::uint32_t DisplayWidth() override;

    // Shows the text at once and holds the line until ClearOverride.
    virtual void OverrideWithText(std::string_view text);
    // Releases the line; the caller redisplays.
    virtual void ClearOverride();

    bool IsOverridden() const { return overridden_; }

  private:
    bool overridden_ = false;
    std::string overrideText_;
};
