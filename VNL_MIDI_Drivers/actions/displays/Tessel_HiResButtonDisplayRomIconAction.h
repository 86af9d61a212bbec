#pragma once
// One of the unit's built-in icons on a high-resolution LCD button
// ("VNLIconIndex", 0 when missing). Activation switches the button's screen
// to the icon layout; the display control then sends the icon itself.

#include <cstdint>

#include "VNL_MIDI_Drivers/actions/displays/VNL_DriverLCDDisplayAction.h"

class Tessel_HiResButtonDisplayRomIconAction : public VNL_DriverLCDDisplayAction {
  public:
    static constexpr std::uint32_t kActionType = 0x100707;

    Tessel_HiResButtonDisplayRomIconAction(const vnl::plist::Dict& dictionary,
                                           VNL_DriverControl* owningControl);

    std::uint32_t ActionType() const override { return kActionType; }
    void Activate() override;
    // An icon has no text: nothing is written.
    std::uint32_t GetDisplayText(char* buffer, std::uint32_t size) override;

    virtual std::uint32_t RomIcon() const { return romIcon_; }
    virtual void SetRomIcon(std::uint32_t icon) { romIcon_ = icon; }

  private:
    std::uint32_t romIcon_ = 0;
};
