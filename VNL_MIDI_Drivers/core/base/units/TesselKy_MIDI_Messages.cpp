/*
 * Decodes the TesselKy unit's button messages into control events through the note-run table, and
 * recognises its ID reply, LCD-button commands and screen data by their system-exclusive headers.
 * The stand-alone flags are accepted and ignored.
 */
#include "VNL_MIDI_Drivers/core/base/units/TesselKy_MIDI_Messages.h"

#include <array>

#include "VNLCommon/UnitIds.h"
#include "VNLCommon/VNL_Driver_Constants.h"
#include "VNL_MIDI_Drivers/core/base/protocol/MIDIBytes.h"

namespace {

using vnl::common::ControlGroup;
using vnl::common::UnitId;

constexpr std::uint8_t kScreenDataCommand = 0x03;

constexpr std::array<std::uint8_t, 4> TesselKy_IDReply_Header{
    0xF0, VNL_Driver_Constants::kManufacturerID, vnl::common::Byte(UnitId::TesselKy), 0x08};
constexpr std::array<std::uint8_t, 4> TesselKy_LCD_Command_Header{
    0xF0, VNL_Driver_Constants::kManufacturerID, vnl::common::Byte(UnitId::TesselKy), 0x04};

}  // namespace

std::optional<ControlEvent> TesselKyMessageToControlAndValue(const std::uint8_t* bytes,
                                                             std::uint32_t length,
                                                             bool /*standalone*/) {
    // Only a three-byte note-off on any channel (the channel nibble is masked off) whose first
    // data byte is 0 or 1 counts as a button.
    if (!IsThreeByteChannelMessage(bytes, length) || (bytes[0] & 0xF0) != 0x80 || bytes[1] > 1) {
        return std::nullopt;
    }
    // A first data byte of 0 is a press (value 1); a 1 is a release (value 0).
    const std::int32_t value = (bytes[1] == 0) ? 1 : 0;
    const std::uint8_t note = bytes[2];
    for (const TesselKyNoteRun& run : kTesselKyNoteRuns) {
        // The control is the note's offset within its run: note 52 falls in the F-button run
        // starting at 50, giving control 2, while notes 24 to 39 belong to no run.
        if (note >= run.firstNote && note < run.firstNote + run.buttons) {
            return ControlEvent{run.group, note - std::uint32_t{run.firstNote}, value};
        }
    }
    return std::nullopt;
}

// This is a linear search, and the returned pointer points into the static table, so it stays
// valid.
const TesselKyNoteRun* TesselKyNoteRunOf(ControlGroup group) {
    for (const TesselKyNoteRun& run : kTesselKyNoteRuns) {
        if (run.group == group) {
            return &run;
        }
    }
    return nullptr;
}

bool MessageIsTesselKyIDReply(const std::uint8_t* bytes, std::uint32_t length, float& version) {
    return IsShortIDReply(bytes, length, TesselKy_IDReply_Header, version);
}

bool MessageIsKyLCDButtonDisplayCommand(const std::uint8_t* bytes, std::uint32_t length,
                                        bool /*standalone*/) {
    return StartsWith(bytes, length, TesselKy_LCD_Command_Header);
}

bool MessageIsKyScreenData(const std::uint8_t* bytes, std::uint32_t length, bool standalone) {
    // The length test keeps the read of byte 5 inside the message.
    return length >= 6 && MessageIsKyLCDButtonDisplayCommand(bytes, length, standalone) &&
           bytes[5] == kScreenDataCommand;
}
