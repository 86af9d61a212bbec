#include "VNL_MIDI_Drivers/model/controls/VNL_DriverEncoderControl.h"

#include "VNL_MIDI_Drivers/actions/emulation/VNL_DriverEncoderEmulationAction.h"
#include "VNL_MIDI_Drivers/actions/special/VNL_DriverSpecialAction.h"
#include "VNL_MIDI_Drivers/model/VNL_DriverModelData.h"
#include "VNL_MIDI_Drivers/model/keysets/VNL_DriverLayer.h"

namespace {

constexpr std::uint32_t kEncoderSpecialAction = 0x205;

}  // namespace

VNL_DriverEncoderControl::VNL_DriverEncoderControl(std::uint32_t type, ControlName name,
                                                   const ControlPlace& place)
    : VNL_DriverContinuousControl(type, std::move(name), place) {}

// The name is set in place: the model is still being built, so nothing is
// redrawn.
VNL_DriverEncoderControl::VNL_DriverEncoderControl(const vnl::plist::Dict& dictionary,
                                                   const ControlPlace& place)
    : VNL_DriverContinuousControl(dictionary, place) {
    if (userName_.empty()) {
        userName_ = DefaultUserName(Action());
    }
}

// What the knob does when the user gave it no name, for the two actions whose
// purpose is plain from the action alone.
std::string VNL_DriverEncoderControl::DefaultUserName(const VNL_DriverAction* action) {
    const auto* special = dynamic_cast<const VNL_DriverSpecialAction*>(action);
    if (special && special->ActionType() == kEncoderSpecialAction &&
        special->Mode() == VNL_DriverSpecialAction::kTrackballSensitivityMode) {
        return kTrackballSensShortName;
    }
    const auto* emulation = dynamic_cast<const VNL_DriverEncoderEmulationAction*>(action);
    if (emulation &&
        emulation->EmulatedGroup() == VNL_DriverEncoderEmulationAction::kDisplayScrollGroup) {
        return kDisplayScrollName;
    }
    return {};
}

void VNL_DriverEncoderControl::SetUserName(std::string_view name) {
    VNL_DriverControl::SetUserName(name);
    VNL_DriverModelData* model = Owner();
    if (model && keyset_ && layer_) {
        model->EncoderUserNameChanged(keyset_, layer_->LayerIndex(), group_, index_);
    }
}
