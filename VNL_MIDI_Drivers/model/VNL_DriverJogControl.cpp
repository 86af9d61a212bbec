/*
 * This file turns the jog wheel's sensitivity into a step interval. Both constructors set it
 * through SetSensitivity: the plain one with the default, and the archived one with the stored
 * value when present.
 */
#include "VNL_MIDI_Drivers/model/VNL_DriverJogControl.h"

#include <algorithm>

#include "VNLCommon/VNL_KeyStrings.h"
#include "platform/plist/Value.h"

namespace {

// The interval at full sensitivity, in seconds.
constexpr double kFastestStep = 1.0 / 60.0;
// The number of seconds added as sensitivity falls from 127 to 0.
constexpr double kStepRange = 0.4;
constexpr std::int32_t kFastest = 127;

}  // namespace

VNL_DriverJogControl::VNL_DriverJogControl(std::uint32_t type, ControlName name,
                                           VNL_DriverModelData* model, VNL_DriverKeyset* keyset,
                                           VNL_DriverLayer* layer, std::uint32_t group,
                                           std::uint32_t index, bool respondsToMIDI)
    : VNL_DriverContinuousControl(type, std::move(name), model, keyset, layer, group, index,
                                  respondsToMIDI) {
    // SetSensitivity is virtual, but inside a constructor this class's own version runs, not an
    // override in a derived class.
    SetSensitivity(kDefaultSensitivity);
}

VNL_DriverJogControl::VNL_DriverJogControl(const vnl::plist::Dict& dictionary,
                                           VNL_DriverModelData* model, VNL_DriverKeyset* keyset,
                                           VNL_DriverLayer* layer, std::uint32_t group,
                                           std::uint32_t index, bool respondsToMIDI)
    : VNL_DriverContinuousControl(dictionary, model, keyset, layer, group, index, respondsToMIDI) {
    // The user's stored setting survives a restart of the driver.
    SetSensitivity(
        dictionary.int32(vnl::common::VNL_Key_JogSensitivity).value_or(kDefaultSensitivity));
}

void VNL_DriverJogControl::SetSensitivity(std::int32_t sensitivity) {
    // Clamping first keeps the interval between about 0.0167 and 0.417 seconds, even for
    // out-of-range stored values.
    sensitivity_ = std::clamp(sensitivity, 0, kFastest);
    // For the default of 121: 1/60 + 6 × 0.4 / 127 ≈ 0.0167 + 0.0189 ≈ 0.0356 seconds between
    // steps.
    stepInterval_ = kFastestStep + (kFastest - sensitivity_) * kStepRange / kFastest;
}
