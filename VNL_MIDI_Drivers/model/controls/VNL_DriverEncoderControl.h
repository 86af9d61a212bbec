#pragma once
// A rotary encoder (also the trackball rings and the KDW2 encoders). Its user
// name can appear on the LCD lines that show encoder names, so a rename
// refreshes them. Read from the archive without a user name, an encoder that
// sets the trackball sensitivity, or scrolls the emulated display, is named
// after that.

#include <cstdint>
#include <string>
#include <string_view>

#include "VNL_MIDI_Drivers/model/controls/ControlName.h"
#include "VNL_MIDI_Drivers/model/controls/ControlPlace.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverContinuousControl.h"

class VNL_DriverEncoderControl : public VNL_DriverContinuousControl {
  public:
    static constexpr char kTrackballSensShortName[] = "Tb Sens";
    static constexpr char kDisplayScrollName[] = "   <-->";

    VNL_DriverEncoderControl(std::uint32_t type, ControlName name, const ControlPlace& place);
    VNL_DriverEncoderControl(const vnl::plist::Dict& dictionary, const ControlPlace& place);

    void SetUserName(std::string_view name) override;

  private:
    // The name an encoder with this action shows without one of its own;
    // empty for most actions.
    static std::string DefaultUserName(const VNL_DriverAction* action);
};
