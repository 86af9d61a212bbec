#pragma once
// A channel fader: its value is a position. Only the first eight faders act
// and show; a fader's movement has no idle end (its position stays).

#include <cstdint>

#include "VNL_MIDI_Drivers/model/controls/ControlName.h"
#include "VNL_MIDI_Drivers/model/controls/ControlPlace.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverContinuousControl.h"

class VNL_DriverFaderControl : public VNL_DriverContinuousControl {
  public:
    static constexpr std::uint32_t kActingFaders = 8;

    VNL_DriverFaderControl(std::uint32_t type, ControlName name, const ControlPlace& place);
    VNL_DriverFaderControl(const vnl::plist::Dict& dictionary, const ControlPlace& place);

    void Execute(std::int32_t value, ControlAxis axis, VNL_MIDIMessage* message) override;
    void Display() override;
};
