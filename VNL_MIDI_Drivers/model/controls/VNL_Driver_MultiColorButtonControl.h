#pragma once
// A button with an on and an off colour. The 24-channel unit's LCD buttons
// can belong to a button group, in which at most one member is on: pressing an
// off member turns the group's previous member off.
//
// Colours reach the unit in one message of two colours. A single-coloured
// button (the LCD buttons of groups 23 and 24, and group 19 on a stand-alone
// KDW2) shows one colour, so it is sent the colour of its state in both places
// and only while it is in that state; every other button takes (on, off) at
// each colour change and switches between them itself.

#include <cstdint>

#include "VNL_MIDI_Drivers/model/controls/ControlName.h"
#include "VNL_MIDI_Drivers/model/controls/ControlPlace.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverButtonControl.h"

class Tessel_DriverKeyset;

class VNL_Driver_MultiColorButtonControl : public VNL_DriverButtonControl {
  public:
    static constexpr std::int32_t kNoButtonGroup = -1;
    static constexpr std::uint32_t kDefaultColor = 7;

    VNL_Driver_MultiColorButtonControl(std::uint32_t type, ControlName name,
                                       const ControlPlace& place);
    // Also reads "VNLColor", "VNLOffColor" (only with "VNLColor") and
    // "VNLKyButtonGroup".
    VNL_Driver_MultiColorButtonControl(const vnl::plist::Dict& dictionary,
                                       const ControlPlace& place);

    void ReadFromArchive(const vnl::plist::Dict& dictionary) override;
    void Execute(std::int32_t value, ControlAxis axis, VNL_MIDIMessage* message) override;
    void Display() override;
    void Activate() override;

    virtual std::uint32_t GetOnColor();
    virtual std::uint32_t GetOffColor();
    virtual void SetOnColor(std::uint32_t colour);
    virtual void SetOffColor(std::uint32_t colour);
    virtual std::int32_t GetButtonGroup();
    // Any group but kNoButtonGroup makes the button latch.
    virtual void SetButtonGroup(std::int32_t group);
    // This member lost its group's selection: it turns off and its action
    // runs as for the hardware's release. A member already off stays as it is.
    virtual void DeselectGroupMember();

  private:
    void ReadColorsAndGroup(const vnl::plist::Dict& dictionary);
    bool IsSingleColoured() const;
    void SendColours(std::uint32_t first, std::uint32_t second);
    // The action sees what the unit would have sent for this button released.
    void ExecuteActionAsReleased();

    std::uint32_t onColor_ = kDefaultColor;
    std::uint32_t offColor_ = kDefaultColor;
    std::int32_t buttonGroup_ = kNoButtonGroup;
    Tessel_DriverKeyset* productKeyset_;
};
