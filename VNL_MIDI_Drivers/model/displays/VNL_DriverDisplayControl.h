#pragma once
// A display of a layer: an LCD line, the timecode display or an LCD button.
// Its text comes from its display action or, without one, from its default
// text; it always sends its state to the unit.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "VNL_MIDI_Drivers/model/controls/ControlName.h"
#include "VNL_MIDI_Drivers/model/controls/ControlPlace.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverControl.h"

class VNL_DriverDisplayAction;

class VNL_DriverDisplayControl : public VNL_DriverControl {
  public:
    VNL_DriverDisplayControl(std::uint32_t type, ControlName name, const ControlPlace& place);
    VNL_DriverDisplayControl(const vnl::plist::Dict& dictionary, const ControlPlace& place);

    void ReadFromArchive(const vnl::plist::Dict& dictionary) override;
    // Takes the action and, when the display is in view, activates and shows
    // it at once; a display of a hidden layer shows it at its next activation.
    void SetAction(std::unique_ptr<VNL_DriverAction> action) override;
    void Display() override;

    // The keyset's emulated-display scroll amount changed.
    virtual void EmulationScrollAmountChanged() = 0;
    // Characters per line.
    virtual std::uint32_t DisplayWidth() = 0;
    // Takes the text of a device display message meant for this display into
    // the default text; true when it did. Shows nothing.
    virtual bool CheckForExternalDisplayUpdate(const std::uint8_t* bytes, std::uint32_t length);
    // False when the text is the current one. Shows nothing.
    virtual bool SetDefaultTextToDisplay(std::string_view text);
    // Turns one text into device messages and sends them.
    virtual void DisplaySub(std::string_view text);

    VNL_DriverDisplayAction* DisplayAction() const { return displayAction_; }
    const std::string& DefaultText() const { return defaultText_; }

  protected:
    void TakeDisplayAction();
    // On the unit now: the display belongs to the selected layer of the
    // selected keyset (a display outside any keyset counts as in view).
    virtual bool IsInView();
    // What Display shows without text, and how much of the default text.
    virtual std::string BlankText();
    virtual std::size_t DefaultTextLength();

    VNL_DriverDisplayAction* displayAction_ = nullptr;
    std::string defaultText_;
};
