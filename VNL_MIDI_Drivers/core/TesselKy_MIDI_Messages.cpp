/*
 * Turns the 24-channel unit's button messages into a group, a control and a press state by finding
 * the note in a fixed table of note ranges. It recognises the unit's identity reply and its
 * LCD-button commands by their four-byte headers.
 */
#include "VNL_MIDI_Drivers/core/TesselKy_MIDI_Messages.h"

#include <array>

#include "VNLCommon/VNL_Driver_Constants.h"
#include "VNL_MIDI_Drivers/core/MIDIBytes.h"

namespace {

// A closed range of notes that all belong to one group. The control is the note's offset from
// first, so note 52 falls in 50–57 and gives group 26, control 2.
struct NoteRun {
    std::uint8_t first;
    std::uint8_t last;
    std::uint32_t group;
};

constexpr std::array<NoteRun, 5> kNoteRuns{{
    {0, 23, 24},   // LCD buttons
    {40, 49, 25},  // bank buttons
    {50, 57, 26},  // F buttons
    {58, 62, 27},  // parameter buttons
    {63, 66, 28},  // action buttons
}};

constexpr std::array<std::uint8_t, 4> TesselKy_IDReply_Header{
    0xF0, VNL_Driver_Constants::kManufacturerID, 0x2D, 0x08};
constexpr std::array<std::uint8_t, 4> TesselKy_LCD_Command_Header{
    0xF0, VNL_Driver_Constants::kManufacturerID, 0x2D, 0x04};

}  // namespace

bool TesselKyMessageToControlAndValue(const std::uint8_t* bytes, std::uint32_t length,
                                      std::uint32_t& group, std::uint32_t& control,
                                      std::int32_t& value, bool /*standalone*/) {
    // Only a complete three-byte message with status nibble 8 and a first data byte of 0 or 1 is
    // decoded; anything else returns false with no output written.
    if (!IsThreeByteChannelMessage(bytes, length) || (bytes[0] & 0xF0) != 0x80 || bytes[1] > 1) {
        return false;
    }
    // The value is set before the note is looked up, so an unmatched note still overwrites value.
    // A first data byte of 0 is a press (1) and 1 is a release (0).
    value = (bytes[1] == 0) ? 1 : 0;
    const std::uint8_t note = bytes[2];
    // Notes 24–39 and notes above 66 match no run and return false.
    for (const NoteRun& run : kNoteRuns) {
        if (note >= run.first && note <= run.last) {
            group = run.group;
            control = note - run.first;
            return true;
        }
    }
    return false;
}

bool MessageIsTesselKyIDReply(const std::uint8_t* bytes, std::uint32_t length, float& version) {
    return IsShortIDReply(bytes, length, TesselKy_IDReply_Header, version);
}

bool MessageIsKyLCDButtonDisplayCommand(const std::uint8_t* bytes, std::uint32_t length,
                                        bool /*standalone*/) {
    return StartsWith(bytes, length, TesselKy_LCD_Command_Header);
}

bool MessageIsKyScreenData(const std::uint8_t* bytes, std::uint32_t length, bool standalone) {
    // The length check comes first because byte 5 is read only after at least six bytes are known
    // to be present.
    return length >= 6 && MessageIsKyLCDButtonDisplayCommand(bytes, length, standalone) &&
           bytes[5] == 0x03;
}
