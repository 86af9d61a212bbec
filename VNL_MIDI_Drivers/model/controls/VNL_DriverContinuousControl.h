#pragma once
// A control that moves rather than switches (encoders, trackballs, the jog
// wheel, faders, the joystick). A movement ends by itself: 0.4 s after the
// last non-zero input the control executes once more with 0, so that its
// action can release keys or stop scrolling. While a movement runs the
// control is a master-timer client; destroying it ends that registration.

#include <cstdint>

#include "VNL_MIDI_Drivers/core/base/context/VNLMasterTimerTriggeredClient.h"
#include "VNL_MIDI_Drivers/model/controls/ControlName.h"
#include "VNL_MIDI_Drivers/model/controls/ControlPlace.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverControl.h"

class VNL_DriverContinuousControl : public VNL_DriverControl, public VNLMasterTimerTriggeredClient {
  public:
    static constexpr double kIdleEndInterval = 0.4;

    VNL_DriverContinuousControl(std::uint32_t type, ControlName name, const ControlPlace& place,
                                bool absolute = false);
    VNL_DriverContinuousControl(const vnl::plist::Dict& dictionary, const ControlPlace& place,
                                bool absolute = false);

    void Execute(std::int32_t value, ControlAxis axis, VNL_MIDIMessage* message) override;
    // The idle end of a movement.
    void TimerWorkTask(void* context) override;

    bool IsAbsolute() const { return absolute_; }
    bool InTimer() const { return inTimer_; }

  private:
    bool inTimer_ = false;
    const bool absolute_;
};
