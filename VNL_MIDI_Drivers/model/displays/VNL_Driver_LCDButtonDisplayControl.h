#pragma once
// The display of an LCD button: three lines of six characters, given as one
// text with the lines separated by newlines. Each line is sent on its own.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "VNL_MIDI_Drivers/model/controls/ControlName.h"
#include "VNL_MIDI_Drivers/model/controls/ControlPlace.h"
#include "VNL_MIDI_Drivers/model/displays/VNL_DriverDisplayControl.h"

class VNL_Driver_LCDButtonDisplayControl : public VNL_DriverDisplayControl {
  public:
    VNL_Driver_LCDButtonDisplayControl(std::uint32_t type, ControlName name,
                                       const ControlPlace& place);
    VNL_Driver_LCDButtonDisplayControl(const vnl::plist::Dict& dictionary,
                                       const ControlPlace& place);

    // The action's activation, or the text mode without one; then Display.
    void Activate() override;
    void EmulationScrollAmountChanged() override;
    std::uint32_t DisplayWidth() override;
    // A line longer than six characters loses its seventh character, taken
    // to be the newline.
    void DisplaySub(std::string_view text) override;
    virtual void SetTextMode();

  protected:
    std::string BlankText() override;
    std::size_t DefaultTextLength() override;
};
