/*
 * Specialises the base display control for a timecode readout: both constructors set the same
 * default text after the base is built, the display reports a fixed width, and changes to the
 * emulation scroll amount are ignored.
 */
#include "VNL_MIDI_Drivers/model/VNL_DriverTimecodeDisplayControl.h"

namespace {

constexpr char kDefaultTimecode[] = " 01:00:00:00 ";
constexpr std::uint32_t kTimecodeWidth = 20;

}  // namespace

VNL_DriverTimecodeDisplayControl::VNL_DriverTimecodeDisplayControl(
    std::uint32_t type, ControlName name, VNL_DriverModelData* model, VNL_DriverKeyset* keyset,
    VNL_DriverLayer* layer, std::uint32_t group, std::uint32_t index)
    : VNL_DriverDisplayControl(type, std::move(name), model, keyset, layer, group, index) {
    defaultText_ = kDefaultTimecode;
}

VNL_DriverTimecodeDisplayControl::VNL_DriverTimecodeDisplayControl(
    const vnl::plist::Dict& dictionary, VNL_DriverModelData* model, VNL_DriverKeyset* keyset,
    VNL_DriverLayer* layer, std::uint32_t group, std::uint32_t index)
    : VNL_DriverDisplayControl(dictionary, model, keyset, layer, group, index) {
    defaultText_ = kDefaultTimecode;
}

// Left empty, so a change of the emulation scroll amount leaves the timecode text where it is.
void VNL_DriverTimecodeDisplayControl::EmulationScrollAmountChanged() {}

std::uint32_t VNL_DriverTimecodeDisplayControl::DisplayWidth() {
    return kTimecodeWidth;
}
