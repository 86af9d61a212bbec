#pragma once
// A trackball. Besides its movement it carries the colour and brightness of
// its lamp, which it shows whenever it is displayed.

#include <array>
#include <cstdint>

#include "VNL_MIDI_Drivers/model/controls/ControlName.h"
#include "VNL_MIDI_Drivers/model/controls/ControlPlace.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverContinuousControl.h"

class VNL_Driver4WayControl : public VNL_DriverContinuousControl {
  public:
    static constexpr std::uint32_t kDefaultColor = 0;
    static constexpr std::uint32_t kDefaultBrightness = 10;

    VNL_Driver4WayControl(std::uint32_t type, ControlName name, const ControlPlace& place);
    // Also reads "VNLColor" and "VNLBrightness".
    VNL_Driver4WayControl(const vnl::plist::Dict& dictionary, const ControlPlace& place);

    // The lamp's colour, then its brightness.
    void Display() override;

    // Store the value; with send, only that value's message goes to the unit.
    void SetColor(std::uint32_t colour, bool send);
    void SetBrightness(std::uint32_t brightness, bool send);
    std::uint32_t GetColor() const { return colour_; }
    std::uint32_t GetBrightness() const { return brightness_; }

    // How long a trackball action waits between two movements of one axis
    // at a trackball sensitivity (0 to 100; more counts as 100): from a
    // third of a second down to a sixtieth.
    static double TimeIntervalFromSensitivity(std::uint32_t sensitivity);
    static const std::array<double, 101> k4WayControlSensitivityIntervals;

  private:
    // The colour's or the brightness's message; capacity in, length out.
    void SendLamp(bool colour, std::uint32_t& length);

    std::uint32_t colour_ = kDefaultColor;
    std::uint32_t brightness_ = kDefaultBrightness;
};
