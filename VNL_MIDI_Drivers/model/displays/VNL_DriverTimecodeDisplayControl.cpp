/*
 * Gives the timecode display its own default text and a fixed width of twenty characters, and
 * makes emulation scroll changes do nothing; all other behaviour comes from
 * VNL_DriverDisplayControl.
 */
#include "VNL_MIDI_Drivers/model/displays/VNL_DriverTimecodeDisplayControl.h"

namespace {

constexpr char kDefaultTimecode[] = " 01:00:00:00 ";
constexpr std::uint32_t kTimecodeWidth = 20;

}  // namespace

VNL_DriverTimecodeDisplayControl::VNL_DriverTimecodeDisplayControl(std::uint32_t type,
                                                                   ControlName name,
                                                                   const ControlPlace& place)
    : VNL_DriverDisplayControl(type, std::move(name), place) {
    // Both constructors set the same default, so a built timecode display and an archived one
    // start with the same text.
    defaultText_ = kDefaultTimecode;
}

VNL_DriverTimecodeDisplayControl::VNL_DriverTimecodeDisplayControl(
    const vnl::plist::Dict& dictionary, const ControlPlace& place)
    : VNL_DriverDisplayControl(dictionary, place) {
    defaultText_ = kDefaultTimecode;
}

void VNL_DriverTimecodeDisplayControl::EmulationScrollAmountChanged() {}

std::uint32_t VNL_DriverTimecodeDisplayControl::DisplayWidth() {
    return kTimecodeWidth;
}
