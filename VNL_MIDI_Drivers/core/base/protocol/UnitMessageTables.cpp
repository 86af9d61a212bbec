/*
 * Builds, at compile time, the message row the driver sends to the unit and the row it expects
 * back for each control group and control number. It also holds the display rows and a map from
 * characters to LED timecode segments, with lookups by group. Both control tables start from
 * EmptyTable and share FillCommonRows. They then differ in the left-page, R and B key, fader-touch
 * and encoder-reset rows. Each lookup checks its indexes and answers out-of-range requests with a
 * static empty row, so the reference it returns is always usable.
 */
#include "VNL_MIDI_Drivers/core/base/protocol/UnitMessageTables.h"

namespace {

using vnl::common::ControlGroup;
using vnl::common::DisplayGroup;

constexpr std::uint8_t MFR = VNL_Driver_Constants::kManufacturerID;

// The groups up to the encoder resets fill rows 0 to 31; every other row is empty.
constexpr std::uint32_t kFilledGroups = vnl::common::Index(ControlGroup::EncoderResets) + 1;
// Thirty-two rows fit the largest groups: the 32 strips of mutes, solos, aux, select, faders and
// fader touch.
constexpr std::uint32_t kFilledRows = 32;
using GroupRows = std::array<ControlMessageInfo, kFilledRows>;

// The table indexed by group name.
struct ControlTable {
    std::array<GroupRows, kFilledGroups> groups{};

    // There is no range check; ControlRow checks the group and the control before indexing.
    constexpr GroupRows& operator[](ControlGroup group) {
        return groups[vnl::common::Index(group)];
    }
    constexpr const GroupRows& operator[](ControlGroup group) const {
        return groups[vnl::common::Index(group)];
    }
};
using G = ControlGroup;

constexpr std::uint8_t kLampOn = 0x12;   // main-unit switch lamps: 12 lit, 13 dark
constexpr std::uint8_t kStripOn = 0x00;  // channel-strip lamps: 00 lit, 01 dark
constexpr std::uint8_t kTouchOn = 0x10;

// Base and flags are stored exactly as given; every row built here is a three-byte channel
// message.
constexpr ControlMessageInfo Row(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t base,
                                 std::uint8_t flags) {
    ControlMessageInfo row;
    row.messageTemplate = {a, b, c};
    row.length = 3;
    row.base = base;
    row.flags = flags;
    return row;
}

// The trackball section's lamp message; its rows are eight bytes long.
constexpr ControlMessageInfo FerruleLampRow(std::uint8_t lamp) {
    ControlMessageInfo row;
    // The lamp number sits at index 5, with the F4 placeholder after it.
    row.messageTemplate = {0xF0, MFR, kMainUnitByte, 0x55, 0x03, lamp, 0xF4, 0xF7};
    row.length = 8;
    row.base = 0;
    row.flags = 1;
    return row;
}

// Rows 0 to 31 of every filled group are three bytes long, empty unless filled below.
constexpr ControlTable EmptyTable() {
    // Setting the length on every row means a row that is never filled still reports three bytes,
    // with a default template.
    ControlTable table{};
    for (auto& group : table.groups) {
        for (auto& row : group) {
            row.length = 3;
        }
    }
    return table;
}

// Mutes, solos, aux and select share one numbering on channel 16: eight strips a
// block, four blocks of 32 numbers.
constexpr std::uint8_t StripSwitchNumber(std::uint32_t control, std::uint32_t groupOffset) {
    // Control 10 of the solos (offset 8) gives 2 + 32 + 8 = 42; the largest, control 31 of select
    // (offset 24), gives 7 + 96 + 24 = 127, still a 7-bit data byte.
    return static_cast<std::uint8_t>((control % 8) + 32 * (control / 8) + groupOffset);
}

// Rows that the unit sends and receives in the same form.
constexpr void FillCommonRows(ControlTable& t) {
    for (std::uint8_t c = 0; c <= 4; ++c) {
        t[G::MKeys][c] = Row(0xBF, 0xF4, 0x0F + c, kLampOn, 1);
        t[G::Transport][c] = Row(0xBF, 0xF4, 0x38 + c, kLampOn, 1);
    }
    // The last two transport switches are numbered apart from the first five and carry flags 0.
    t[G::Transport][5] = Row(0xBF, 0xF4, 0x65, kLampOn, 0);
    t[G::Transport][6] = Row(0xBF, 0xF4, 0x66, kLampOn, 0);
    for (std::uint8_t c = 0; c <= 6; ++c) {
        t[G::WKeys][c] = Row(0xBF, 0xF4, 0x08 + c, kLampOn, 0);
    }
    for (std::uint8_t c = 0; c <= 5; ++c) {
        t[G::LeftEncoders][c] = Row(0xB6, 0x03 + c, 0xF1, 0, 0);
    }
    for (std::uint8_t c = 0; c <= 4; ++c) {
        t[G::RightEncoders][c] = Row(0xBF, 0x60 + c, 0xF1, 0, 0);
    }
    for (std::uint8_t c = 0; c <= 7; ++c) {
        t[G::FKeys][c] = Row(0xBF, 0xF4, 0x00 + c, kLampOn, 1);
        t[G::RightPage][c] = Row(0xBF, 0xF4, 0x20 + c, kLampOn, 1);
    }
    for (std::uint8_t c = 0; c <= 3; ++c) {
        t[G::Bank][c] = Row(0xBF, 0xF4, 0x19 + c, kLampOn, 1);
    }
    // These are parallel arrays: trackball c and its ring c are the B6 controllers at index c.
    constexpr std::array<std::uint8_t, 3> trackballs{0x11, 0x14, 0x17};
    constexpr std::array<std::uint8_t, 3> rings{0x10, 0x13, 0x16};
    for (std::uint32_t c = 0; c < 3; ++c) {
        t[G::Trackballs][c] = Row(0xB6, trackballs[c], 0xF1, 0, 0);
        t[G::TrackballRings][c] = Row(0xB6, rings[c], 0xF1, 0, 0);
    }
    for (std::uint8_t c = 0; c <= 15; ++c) {
        t[G::Keypad][c] = Row(0xBF, 0xF4, 0x28 + c, kLampOn, 0);
    }
    t[G::Cursor][0] = Row(0xBF, 0xF4, 0x17, kLampOn, 1);
    t[G::Cursor][1] = Row(0xBF, 0xF4, 0x16, kLampOn, 1);
    t[G::Cursor][2] = Row(0xBF, 0xF4, 0x18, kLampOn, 1);
    t[G::Cursor][3] = Row(0xBF, 0xF4, 21, kLampOn, 0);
    t[G::Misc][0] = Row(0xBF, 0xF4, 0x14, kLampOn, 1);
    t[G::Misc][1] = Row(0xBF, 0xF4, 0x1D, kLampOn, 1);
    for (std::uint32_t c = 0; c < 32; ++c) {
        t[G::Mutes][c] = Row(0xBF, 0xF4, StripSwitchNumber(c, 0), kStripOn, 1);
        t[G::Solos][c] = Row(0xBF, 0xF4, StripSwitchNumber(c, 8), kStripOn, 1);
        t[G::Aux][c] = Row(0xBF, 0xF4, StripSwitchNumber(c, 16), kStripOn, 1);
        t[G::Select][c] = Row(0xBF, 0xF4, StripSwitchNumber(c, 24), kStripOn, 1);
        // Fader c is controller 20 hex plus c, so the 32 faders use 20 to 3F.
        t[G::Faders][c] = Row(0xBF, static_cast<std::uint8_t>(0x20 + c), 0xF1, 0, 1);
    }
}

constexpr ControlTable MakeOutgoingTable() {
    ControlTable t = EmptyTable();
    FillCommonRows(t);
    for (std::uint8_t c = 0; c <= 7; ++c) {
        // Outgoing left-page, R and B key lamps go as eight-byte messages of the trackball
        // section.
        t[G::LeftPage][c] = FerruleLampRow(0x00 + c);
    }
    constexpr std::array<std::uint8_t, 3> rKeys{0x08, 0x0C, 0x10};
    constexpr std::array<std::uint8_t, 3> bKeys{0x09, 0x0D, 0x11};
    for (std::uint32_t c = 0; c < 3; ++c) {
        t[G::RKeys][c] = FerruleLampRow(rKeys[c]);
        t[G::BKeys][c] = FerruleLampRow(bKeys[c]);
    }
    for (std::uint32_t c = 0; c < 32; ++c) {
        // Fader touch c goes out as number c, 0 to 31.
        t[G::FaderTouch][c] = Row(0xBF, 0xF4, static_cast<std::uint8_t>(c), kTouchOn, 0);
    }
    return t;  // the encoder resets have no outgoing message
}

// What the unit sends: its trackball section's switches arrive as B6 messages.
constexpr ControlTable MakeIncomingTable() {
    ControlTable t = EmptyTable();
    FillCommonRows(t);
    for (std::uint8_t c = 0; c <= 7; ++c) {
        // The trackball section's switches arrive as three-byte B6 messages, not as the eight-byte
        // lamp messages sent to them, and their R and B numbering differs from the outgoing one.
        t[G::LeftPage][c] = Row(0xB6, 0xF4, 0x00 + c, 0, 1);
    }
    constexpr std::array<std::uint8_t, 3> rKeys{0x09, 0x0B, 0x0D};
    constexpr std::array<std::uint8_t, 3> bKeys{0x08, 0x0A, 0x0C};
    for (std::uint32_t c = 0; c < 3; ++c) {
        t[G::RKeys][c] = Row(0xB6, 0xF4, rKeys[c], 0, 1);
        t[G::BKeys][c] = Row(0xB6, 0xF4, bKeys[c], 0, 1);
    }
    for (std::uint32_t c = 0; c < 32; ++c) {
        // Incoming touch numbers repeat every eight strips: strips 3, 11, 19 and 27 all carry 3.
        t[G::FaderTouch][c] = Row(0xBF, 0xF4, static_cast<std::uint8_t>(c % 8), kTouchOn, 0);
    }
    for (std::uint8_t c = 0; c <= 5; ++c) {
        // Encoder resets exist only in this table: 26 to 2B hex on B6.
        t[G::EncoderResets][c] = Row(0xB6, 0xF4, 0x26 + c, 0, 0);
    }
    return t;
}

// Both tables are constant expressions, so they are complete before any lookup runs.
constexpr ControlTable control2outgoingMessage = MakeOutgoingTable();
constexpr ControlTable control2incomingMessage = MakeIncomingTable();
constexpr ControlMessageInfo kEmptyControlRow{};

// Templates listed with fewer than 16 bytes are zero-filled; the display builders stop at F7, so
// the trailing zeros are never sent.
constexpr DisplayMessageInfo DisplayRow(std::array<std::uint8_t, 16> messageTemplate,
                                        std::uint32_t position, std::uint32_t width) {
    return DisplayMessageInfo{messageTemplate, position, width};
}

// Displays with a template: main LCD 0 to 5, TesselKy lines 0 and 1, and row 0 of
// the two LCD-button groups (used for every button). The timecode is built from
// timecodeSysexHeader. In display-group order: main LCD, timecode, KDW LCD
// buttons, TesselKy lines, TesselKy LCD buttons.
constexpr std::array<std::array<DisplayMessageInfo, 6>, vnl::common::kDisplayGroupCount>
    display2outgoingMessage{{
        {{
            DisplayRow({0xF0, MFR, kMainUnitByte, 0x43, 0xF1, 0xF3, 0xF4, 0xF7}, 0, 40),
            DisplayRow({0xF0, MFR, kMainUnitByte, 0x43, 0xF1, 0xF3, 0xF4, 0xF7}, 64, 40),
            DisplayRow({0xF0, MFR, kMainUnitByte, 0x55, 0x01, 0xF2, 0xF3, 0xF4, 0xF7}, 0, 24),
            DisplayRow({0xF0, MFR, kMainUnitByte, 0x55, 0x01, 0xF2, 0xF3, 0xF4, 0xF7}, 32, 24),
            DisplayRow({0xF0, MFR, kMainUnitByte, 0x55, 0x01, 0xF2, 0xF3, 0xF4, 0xF7}, 64, 24),
            DisplayRow({0xF0, MFR, kMainUnitByte, 0x55, 0x01, 0xF2, 0xF3, 0xF4, 0xF7}, 96, 24),
        }},
        {},
        {{DisplayRow({0xF0, MFR, kStandaloneStripByte, 0x04, 0xF1, 0x03, 0xF2, 0xF3, 0xF7}, 0, 8)}},
        {{
            DisplayRow({0xF0, MFR, kTesselKyByte, 0x01, 0xF2, 0xF3, 0xF4, 0xF7}, 0, 40),
            DisplayRow({0xF0, MFR, kTesselKyByte, 0x01, 0xF2, 0xF3, 0xF4, 0xF7}, 64, 40),
        }},
        {{DisplayRow({0xF0, MFR, kTesselKyByte, 0x04, 0xF8, 0x03, 0xF5, 0xF3, 0xF7}, 0, 8)}},
    }};
// Displays outside display2outgoingMessage get this row; rows the table leaves unlisted, such as
// the whole timecode group and rows 1 to 5 of the LCD-button groups, are value-initialised the
// same way.
constexpr DisplayMessageInfo kEmptyDisplayRow{};

// Characters 20 to 5F, eight to a row.
constexpr std::array<std::uint8_t, 64> kCharToLEDBitmap{
    0x00, 0x00, 0x60, 0x63, 0x4F, 0x73, 0x3F, 0x40,  // 20-27
    0x55, 0x4D, 0x63, 0x2A, 0x10, 0x02, 0x04, 0x32,  // 28-2F
    0x7D, 0x28, 0x37, 0x2F, 0x6A, 0x4F, 0x5F, 0x29,  // 30-37
    0x7F, 0x6B, 0x05, 0x11, 0x4A, 0x06, 0x52, 0x33,  // 38-3F
    0x00, 0x7B, 0x5E, 0x55, 0x3E, 0x57, 0x53, 0x5D,  // 40-47
    0x5A, 0x28, 0x3C, 0x52, 0x54, 0x79, 0x1A, 0x1E,  // 48-4F
    0x73, 0x6B, 0x12, 0x4F, 0x56, 0x1C, 0x70, 0x7C,  // 50-57
    0x7A, 0x6E, 0x37, 0x55, 0x4A, 0x4D, 0x61, 0x04,  // 58-5F
};

const ControlMessageInfo& ControlRow(const ControlTable& table, ControlGroup group,
                                     std::uint32_t control) {
    // Checks the group against the filled groups and the control against 32 before indexing.
    if (vnl::common::Index(group) >= kFilledGroups || control >= kFilledRows) {
        return kEmptyControlRow;
    }
    return table[group][control];
}

}  // namespace

const ControlMessageInfo& OutgoingControlRow(ControlGroup group, std::uint32_t control) {
    return ControlRow(control2outgoingMessage, group, control);
}

const ControlMessageInfo& IncomingControlRow(ControlGroup group, std::uint32_t control) {
    return ControlRow(control2incomingMessage, group, control);
}

const DisplayMessageInfo& OutgoingDisplayRow(DisplayGroup displayGroup, std::uint32_t display) {
    const std::uint32_t group = vnl::common::Index(displayGroup);
    // Any display group past the table, or any display of 6 or more, gets the empty row.
    if (group >= display2outgoingMessage.size() ||
        display >= display2outgoingMessage[group].size()) {
        return kEmptyDisplayRow;
    }
    return display2outgoingMessage[group][display];
}

std::uint8_t LEDPatternForCharacter(std::uint8_t character) {
    // Control characters show a blank digit.
    if (character < 0x20) {
        return 0x00;
    }
    // Characters above 5F are clamped, so 61 hex reads entry 3F, the last one; 41 hex reads entry
    // 21.
    return kCharToLEDBitmap[(character > 0x5F ? 0x5F : character) - 0x20];
}
