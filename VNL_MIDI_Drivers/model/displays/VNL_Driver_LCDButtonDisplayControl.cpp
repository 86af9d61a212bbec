/*
 * Drives the display of an LCD button. Activate hands off to the attached action, or to the text
 * mode when there is none, and redraws in either case. DisplaySub cuts the text at newlines into
 * three lines and pads or trims each to six characters. It then queues one converted MIDI message
 * per line to the unit.
 */
#include "VNL_MIDI_Drivers/model/displays/VNL_Driver_LCDButtonDisplayControl.h"

#include <array>

#include "VNLCommon/VNL_Driver_Constants.h"
#include "VNL_MIDI_Drivers/actions/VNL_DriverAction.h"
#include "VNL_MIDI_Drivers/services/UnitOutput.h"

namespace {

// Twenty characters: three runs of six spaces joined by two newlines.
constexpr char kThreeBlankLines[] = "      \n      \n      ";
constexpr std::uint32_t kCharactersPerLine = 6;
constexpr std::uint32_t kLineCount = 3;
constexpr std::uint32_t kMessageBufferSize = 256;

}  // namespace

VNL_Driver_LCDButtonDisplayControl::VNL_Driver_LCDButtonDisplayControl(std::uint32_t type,
                                                                       ControlName name,
                                                                       const ControlPlace& place)
    : VNL_DriverDisplayControl(type, std::move(name), place) {
    defaultText_ = kThreeBlankLines;
}

VNL_Driver_LCDButtonDisplayControl::VNL_Driver_LCDButtonDisplayControl(
    const vnl::plist::Dict& dictionary, const ControlPlace& place)
    : VNL_DriverDisplayControl(dictionary, place) {
    defaultText_ = kThreeBlankLines;
}

void VNL_Driver_LCDButtonDisplayControl::Activate() {
    if (action_) {
        action_->Activate();
    } else {
        SetTextMode();
    }
    Display();
}

void VNL_Driver_LCDButtonDisplayControl::EmulationScrollAmountChanged() {}

std::uint32_t VNL_Driver_LCDButtonDisplayControl::DisplayWidth() {
    return kCharactersPerLine;
}

std::string VNL_Driver_LCDButtonDisplayControl::BlankText() {
    return kThreeBlankLines;
}

std::size_t VNL_Driver_LCDButtonDisplayControl::DefaultTextLength() {
    // One newline is counted for each line: (6 + 1) * 3 = 21.
    return (kCharactersPerLine + 1) * kLineCount;
}

void VNL_Driver_LCDButtonDisplayControl::DisplaySub(std::string_view text) {
    VNL_Driver_Constants* constants = DriverConstants();
    UnitOutput* unit = UnitOut();
    // Without constants to convert with, or a unit to send to, nothing is sent.
    if (!constants || !unit) {
        return;
    }
    const std::uint32_t width = DisplayWidth();
    std::size_t position = 0;
    std::uint32_t capacity = kMessageBufferSize;
    for (std::uint32_t line = 0; line < kLineCount; ++line) {
        std::string shown;
        if (position < text.size()) {
            const std::size_t end = std::min(text.find('\n', position), text.size());
            shown = text.substr(position, std::min<std::size_t>(end - position, width));
            // Past the newline, or past the character after six taken.
            position = std::min(position + shown.size() + 1, text.size());
        }
        // Short or missing lines are padded with spaces to exactly six characters.
        shown.resize(width, ' ');
        std::array<std::uint8_t, kMessageBufferSize> buffer{};
        // A line that fails to convert is not queued, and the remaining lines are still sent.
        if (constants->DisplayGroupAndTextToOutgoingMIDIMessage(
                group_, index_, shown, buffer.data(), capacity, line, true)) {
            unit->QueueToUnit(buffer.data(), capacity);
        }
    }
}

void VNL_Driver_LCDButtonDisplayControl::SetTextMode() {}
