/*
 * Runs the encoder's Trackball Sensitivity mode and leaves other modes to the base. Each non-zero
 * turn value moves a working sensitivity by the value over the control's divisor, then writes it
 * to the keyset with the control's display index. A zero ends the turn, and the next turn starts
 * again from the keyset's own value.
 */
#include "VNL_MIDI_Drivers/actions/special/VNL_DriverEncoderSpecialAction.h"

#include <algorithm>

#include "VNLCommon/ControlGroups.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverControl.h"
#include "VNL_MIDI_Drivers/model/keysets/VNL_DriverKeyset.h"

namespace {

using vnl::common::ControlGroup;
using vnl::common::Index;

// Where the sensitivity shows and how many encoder steps make one unit, by
// the control: the left encoders show on the 24-character line above them.
struct SensitivitySetting {
    std::uint32_t display;
    float divisor;
};

constexpr std::uint32_t kLeftEncodersOnFirstLine = 3;

// Left encoders 0 to 2 show on display 2 and the rest on display 4, at six steps per unit.
// Trackball rings show on display 2 at three steps per unit. Any other control gets display 0 and
// a divisor of 1.
SensitivitySetting SettingFor(const VNL_DriverControl* control) {
    if (!control) {
        return {0, 1.0f};
    }
    if (control->GroupIndex() == Index(ControlGroup::LeftEncoders)) {
        return {control->ControlIndex() < kLeftEncodersOnFirstLine ? 2u : 4u, 6.0f};
    }
    if (control->GroupIndex() == Index(ControlGroup::TrackballRings)) {
        return {2, 3.0f};
    }
    return {0, 1.0f};
}

}  // namespace

VNL_DriverEncoderSpecialAction::VNL_DriverEncoderSpecialAction(const vnl::plist::Dict& dictionary,
                                                               VNL_DriverControl* owningControl)
    : VNL_DriverSpecialAction(dictionary, owningControl),
      displayIndex_(SettingFor(owningControl).display),
      divisor_(SettingFor(owningControl).divisor) {}

// The encoder's closing zero ends the turn.
bool VNL_DriverEncoderSpecialAction::ExecuteMode(ControlAxis axis, std::int32_t value,
                                                 VNL_MIDIMessage* message) {
    if (Mode() != kTrackballSensitivityMode) {
        return VNL_DriverSpecialAction::ExecuteMode(axis, value, message);
    }
    // adjusting_ becomes true only after the call, so the first step of a turn loads working_ from
    // the keyset.
    if (value != 0) {
        SetTrackballSensitivity(value);
        adjusting_ = true;
    } else {
        adjusting_ = false;
    }
    return true;
}

void VNL_DriverEncoderSpecialAction::SetTrackballSensitivity(std::int32_t delta) {
    VNL_DriverKeyset* keyset = Keyset();
    if (!keyset) {
        return;
    }
    float current = keyset->GetTrackballSensitivity();
    if (adjusting_) {
        current = working_;
    } else {
        working_ = current;
    }
    const float step =
        std::clamp(static_cast<float>(delta) / divisor_, -kLargestStep, kLargestStep);
    // On a left encoder at 50, delta 1 adds 1/6 to give about 50.17, while delta 30 is cut to 4 to
    // give 54. At 100, a step up changes nothing, so nothing is written.
    working_ = std::clamp(working_ + step, kMinimumSensitivity, kMaximumSensitivity);
    if (working_ != current) {
        keyset->SetTrackballSensitivity(working_, displayIndex_);
    }
}
