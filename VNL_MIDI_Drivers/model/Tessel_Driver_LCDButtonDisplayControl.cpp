/*
 * Gives this LCD button a blank two-line default text in both constructors and reports a fixed
 * display width of seven characters per line.
 */
#include "VNL_MIDI_Drivers/model/Tessel_Driver_LCDButtonDisplayControl.h"

namespace {

// Two lines of six spaces each, joined by a newline, one character short of the width DisplayWidth
// reports.
constexpr char kTwoBlankLines[] = "      \n      ";
constexpr std::uint32_t kCharactersPerLine = 7;

}  // namespace

Tessel_Driver_LCDButtonDisplayControl::Tessel_Driver_LCDButtonDisplayControl(
    std::uint32_t type, ControlName name, VNL_DriverModelData* model, VNL_DriverKeyset* keyset,
    VNL_DriverLayer* layer, std::uint32_t group, std::uint32_t index)
    : VNL_Driver_LCDButtonDisplayControl(type, std::move(name), model, keyset, layer, group,
                                         index) {
    defaultText_ = kTwoBlankLines;
}

Tessel_Driver_LCDButtonDisplayControl::Tessel_Driver_LCDButtonDisplayControl(
    const vnl::plist::Dict& dictionary, VNL_DriverModelData* model, VNL_DriverKeyset* keyset,
    VNL_DriverLayer* layer, std::uint32_t group, std::uint32_t index)
    : VNL_Driver_LCDButtonDisplayControl(dictionary, model, keyset, layer, group, index) {
    defaultText_ = kTwoBlankLines;
}

// Fixed whatever type or dictionary the control was built from.
std::uint32_t Tessel_Driver_LCDButtonDisplayControl::DisplayWidth() {
    return kCharactersPerLine;
}
