#pragma once
// The jog wheel: it turns relative to its last position. Its sensitivity
// (0 slowest to 127 fastest) sets how often gathered ticks become a step:
// ticks that come sooner than the step interval after the last step are
// gathered (held to 63 forwards, -64 backwards), and the tick that falls due
// makes one step of them all, itself included. No tick is lost: the end of
// a movement (the unit's 0, or 0.4 s without a tick) first steps what is
// still gathered.

#include <cstdint>

#include "VNL_MIDI_Drivers/model/controls/ControlName.h"
#include "VNL_MIDI_Drivers/model/controls/ControlPlace.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverContinuousControl.h"

class VNL_DriverJogControl : public VNL_DriverContinuousControl {
  public:
    // Without a stored setting: a step about every 36 ms.
    static constexpr std::int32_t kDefaultSensitivity = 121;

    VNL_DriverJogControl(std::uint32_t type, ControlName name, const ControlPlace& place);
    // Also reads "VNLJogSens".
    VNL_DriverJogControl(const vnl::plist::Dict& dictionary, const ControlPlace& place);

    void Execute(std::int32_t value, ControlAxis axis, VNL_MIDIMessage* message) override;
    void TimerWorkTask(void* context) override;

    // Stores the sensitivity (held to 0..127) and the step interval it gives.
    virtual void SetSensitivity(std::int32_t sensitivity);
    std::int32_t Sensitivity() const { return sensitivity_; }
    // Seconds between steps: 1/60 s at 127, about 0.417 s at 0.
    double StepInterval() const { return stepInterval_; }

  private:
    void Gather(std::int32_t ticks);

    std::int32_t sensitivity_ = 0;
    double stepInterval_ = 0;
    std::int32_t gathered_ = 0;
    double lastStep_ = 0;
};
