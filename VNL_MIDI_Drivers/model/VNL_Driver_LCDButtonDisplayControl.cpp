/*
 * Specialises the display control for the small text display on an LCD button: three lines of six
 * characters, blank by default, with no reaction to emulation scrolling and an empty text-mode
 * hook.
 */
#include "VNL_MIDI_Drivers/model/VNL_Driver_LCDButtonDisplayControl.h"

namespace {

// Three six-space lines joined by newlines, so a fresh display shows nothing but still has the
// full line layout.
constexpr char kThreeBlankLines[] = "      \n      \n      ";
constexpr std::uint32_t kCharactersPerLine = 6;

}  // namespace

VNL_Driver_LCDButtonDisplayControl::VNL_Driver_LCDButtonDisplayControl(
    std::uint32_t type, ControlName name, VNL_DriverModelData* model, VNL_DriverKeyset* keyset,
    VNL_DriverLayer* layer, std::uint32_t group, std::uint32_t index)
    : VNL_DriverDisplayControl(type, std::move(name), model, keyset, layer, group, index) {
    defaultText_ = kThreeBlankLines;
}

VNL_Driver_LCDButtonDisplayControl::VNL_Driver_LCDButtonDisplayControl(
    const vnl::plist::Dict& dictionary, VNL_DriverModelData* model, VNL_DriverKeyset* keyset,
    VNL_DriverLayer* layer, std::uint32_t group, std::uint32_t index)
    : VNL_DriverDisplayControl(dictionary, model, keyset, layer, group, index) {
    defaultText_ = kThreeBlankLines;
}

void VNL_Driver_LCDButtonDisplayControl::EmulationScrollAmountChanged() {}

std::uint32_t VNL_Driver_LCDButtonDisplayControl::DisplayWidth() {
    return kCharactersPerLine;
}

void VNL_Driver_LCDButtonDisplayControl::SetTextMode() {}
