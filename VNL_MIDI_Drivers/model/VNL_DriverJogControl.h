#pragma once
// The jog wheel: it turns relative to its last position. Its sensitivity
// (0 slowest to 127 fastest) sets how often gathered ticks become a step.

#include <cstdint>

#include "VNL_MIDI_Drivers/model/ControlName.h"
#include "VNL_MIDI_Drivers/model/VNL_DriverContinuousControl.h"

class VNL_DriverJogControl : public VNL_DriverContinuousControl {
  public:
    static constexpr std::int32_t kDefaultSensitivity = 121;

    VNL_DriverJogControl(std::uint32_t type, ControlName name, VNL_DriverModelData* model,
                         VNL_DriverKeyset* keyset, VNL_DriverLayer* layer, std::uint32_t group,
                         std::uint32_t index, bool respondsToMIDI);
    // Also reads "VNLJogSens".
    VNL_DriverJogControl(const vnl::plist::Dict& dictionary, VNL_DriverModelData* model,
                         VNL_DriverKeyset* keyset, VNL_DriverLayer* layer, std::uint32_t group,
                         std::uint32_t index, bool respondsToMIDI);

    // Stores the sensitivity (held to 0..127) and the step interval it gives.
    virtual void SetSensitivity(std::int32_t sensitivity);
    std::int32_t Sensitivity() const { return sensitivity_; }
    // Seconds between steps: 1/60 s at 127, about 0.417 s at 0.
    double StepInterval() const { return stepInterval_; }

  private:
    std::int32_t sensitivity_ = 0;
    double stepInterval_ = 0;
};
