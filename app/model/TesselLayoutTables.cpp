/*
 * Holds the product's fixed layout: for each data group and display group, the ordered list of
 * control names and type codes, and for control slots, the emulated control each one stands for.
 * Each table set is built once, on first call, inside a function-local static and indexed by the
 * group's number. Callers reach the tables only through controlTable, displayTable and
 * controlName, which return empty results for groups or indexes outside them. Emulation is found
 * by a linear scan of a fixed list of runs for controls, and by a switch for displays.
 */
#include "app/model/TesselLayoutTables.h"

#include <string>
#include <vector>

#include "VNLCommon/ControlGroups.h"
#include "app/model/VNLControl.h"

namespace vnl::app::tessel {
namespace {

using common::ControlGroup;
using common::DisplayGroup;

using Table = std::vector<VNLLayoutEntry>;

// Appends the prefix plus each number from first to last inclusive; ("M", 1, 5) gives M1 to M5,
// and the keypad's empty prefix gives bare digits.
void addNumbered(Table& table, const std::string& prefix, int first, int last, std::int64_t type) {
    for (int n = first; n <= last; ++n)
        table.push_back({prefix + std::to_string(n), type});
}

Table numbered(const std::string& prefix, int count, std::int64_t type) {
    Table table;
    addNumbered(table, prefix, 1, count, type);
    return table;
}

Table named(std::initializer_list<const char*> names, std::int64_t type) {
    Table table;
    for (const char* name : names)
        table.push_back({name, type});
    return table;
}

// The buttons take indices 0 to 4, Jog 5 and Shuttle 6; the Jog emulation run relies on index 5.
Table transport() {
    Table table = named({"Rewind", "Fast Forward", "Stop", "Play", "Record"}, ControlType::Button);
    table.push_back({"Jog", ControlType::Jog});
    table.push_back({"Shuttle", ControlType::Shuttle});
    return table;
}

// Digits 0 to 9 sit at their own index, then +/- at 10, Enter at 11, Mode/Locate 12, Set Locate
// 13, Clear/Cancel 14 and Last 15; the keypad emulation runs use 11 and 14.
Table keypad() {
    Table table;
    addNumbered(table, "", 0, 9, ControlType::Button);
    for (const char* name : {"+/-", "Enter", "Mode/Locate", "Set Locate", "Clear/Cancel", "Last"}) {
        table.push_back({name, ControlType::Button});
    }
    return table;
}

// Index (bank - 1) * 24 + (button - 1), ten banks of 24.
Table bankedButtons(const std::string& format, std::int64_t type) {
    Table table;
    for (int bank = 1; bank <= 10; ++bank) {
        for (int button = 1; button <= 24; ++button) {
            std::string name = format;
            // Each placeholder is replaced once, and format must hold both; bank 2, button 3 gives
            // index 27 and "TesselKy LCD Button 3 - Bank 2", with 240 entries in all.
            name.replace(name.find("%b"), 2, std::to_string(button));
            name.replace(name.find("%k"), 2, std::to_string(bank));
            table.push_back({name, type});
        }
    }
    return table;
}

// Index (f - 1) * 5 + (p - 1): parameter p of function key f.
Table parameters() {
    // Five parameters for each of eight function keys make 40 entries; F2 parameter 3 lands at
    // index 7 as "TesselKy Parameter 3 (F2)".
    Table table;
    for (int f = 1; f <= 8; ++f) {
        for (int p = 1; p <= 5; ++p) {
            table.push_back(
                {"TesselKy Parameter " + std::to_string(p) + " (F" + std::to_string(f) + ")",
                 ControlType::Button});
        }
    }
    return table;
}

// Index ((f - 1) * 5 + (p - 1)) * 4 + a for the four actions of a parameter.
Table parameterActions() {
    Table table;
    for (int f = 1; f <= 8; ++f) {
        for (int p = 1; p <= 5; ++p) {
            // The suffix starts with two spaces; F1, P2, Clear sits at ((0 * 5) + 1) * 4 + 2 = 6,
            // named "TesselKy Clear  F1-P2", out of 160 entries.
            const std::string suffix = "  F" + std::to_string(f) + "-P" + std::to_string(p);
            for (const char* action : {"Left Arrow", "Right Arrow", "Clear", "Enter"}) {
                table.push_back({std::string("TesselKy ") + action + suffix, ControlType::Button});
            }
        }
    }
    return table;
}

// Indexed by data group.
const std::vector<Table>& controlTables() {
    // Built once by the lambda on first call; any group the lambda does not assign stays an empty
    // table.
    static const std::vector<Table> tables = [] {
        using CT = std::int64_t;
        const CT button = ControlType::Button;
        const CT encoder = ControlType::Encoder;
        std::vector<Table> t(common::kControlGroupCount);
        // Maps a group enum to its slot through common::Index, so the assignments below may appear
        // in any order.
        auto g = [&t](ControlGroup group) -> Table& { return t[common::Index(group)]; };
        g(ControlGroup::MKeys) = numbered("M", 5, button);
        g(ControlGroup::Transport) = transport();
        g(ControlGroup::WKeys) = numbered("W", 7, button);
        g(ControlGroup::LeftEncoders) = numbered("Left Encoder ", 6, encoder);
        g(ControlGroup::RightEncoders) = numbered("Right Encoder ", 5, encoder);
        g(ControlGroup::FKeys) = numbered("F", 8, button);
        g(ControlGroup::LeftPage) = numbered("Left Page ", 8, button);
        g(ControlGroup::Bank) = numbered("Bank ", 4, button);
        g(ControlGroup::RightPage) = numbered("Right Page ", 8, button);
        g(ControlGroup::RKeys) = numbered("R", 3, button);
        g(ControlGroup::BKeys) = numbered("B", 3, button);
        g(ControlGroup::Trackballs) = numbered("Trackball ", 3, ControlType::FourWay);
        g(ControlGroup::TrackballRings) = numbered("Trackball Ring ", 3, encoder);
        g(ControlGroup::Keypad) = keypad();
        g(ControlGroup::Cursor) = named({"Up", "Right", "Down", "Left", "Center"}, button);
        g(ControlGroup::Misc) = named({"Shift", "Assign/Utility"}, button);
        g(ControlGroup::Mutes) = numbered("Mute ", 32, button);
        g(ControlGroup::Solos) = numbered("Solo ", 32, button);
        g(ControlGroup::Aux) = numbered("Aux ", 32, button);
        g(ControlGroup::Select) = numbered("Select ", 32, button);
        g(ControlGroup::FaderTouch) = numbered("Fader Touch ", 32, button);
        g(ControlGroup::Faders) = numbered("Fader ", 32, ControlType::Fader);
        g(ControlGroup::EncoderResets) = numbered("Encoder Reset ", 6, button);
        // These eight reuse the names Select 1 to Select 8 from the Select group, so a name alone
        // does not identify a control across groups.
        g(ControlGroup::KDWLCDButtons) = numbered("Select ", 8, ControlType::MultiColorButton);
        g(ControlGroup::KyLCDButtons) =
            bankedButtons("TesselKy LCD Button %b - Bank %k", ControlType::MultiColorButton);
        g(ControlGroup::KyBankButtons) = numbered("TesselKy Bank ", 10, button);
        g(ControlGroup::KyFButtons) = numbered("TesselKy F", 8, button);
        g(ControlGroup::KyParameterButtons) = parameters();
        g(ControlGroup::KyActionButtons) = parameterActions();
        g(ControlGroup::KDW2Encoders) = numbered("KDW2 Encoder ", 32, encoder);
        g(ControlGroup::KDW2EncoderSwitches) = numbered("KDW2 Encoder Switch ", 32, button);
        return t;
    }();
    return tables;
}

// Indexed by display group.
const std::vector<Table>& displayTables() {
    static const std::vector<Table> tables = [] {
        std::vector<Table> t(common::kDisplayGroupCount);
        auto g = [&t](DisplayGroup group) -> Table& { return t[common::Index(group)]; };
        // Only indices 0 and 1, the right display's two lines, have an emulation in
        // displayEmulation.
        g(DisplayGroup::MainLCD) =
            named({"Right Display Line 1", "Right Display Line 2", "Left Display Line 1",
                   "Left Display Line 2", "Center Display Line 1", "Center Display Line 2"},
                  ControlType::LCDDisplay);
        g(DisplayGroup::Timecode) = named({"Timecode Display"}, ControlType::TimecodeDisplay);
        g(DisplayGroup::KDWLCDButtons) =
            numbered("KDW Button Display ", 8, ControlType::LCDButtonDisplay);
        g(DisplayGroup::KyLines) =
            numbered("TesselKy Display Line ", 2, ControlType::TesselKyLCDDisplay);
        g(DisplayGroup::KyLCDButtons) =
            bankedButtons("TesselKy Button Display %b Bank %k", ControlType::LCDButtonDisplay);
        return t;
    }();
    return tables;
}

// A group outside the table set yields an empty span; a returned span points into the static
// tables and stays valid.
std::span<const VNLLayoutEntry> tableOf(const std::vector<Table>& tables, std::int64_t group) {
    if (group < 0 || group >= static_cast<std::int64_t>(tables.size()))
        return {};
    return tables[static_cast<std::size_t>(group)];
}

// A run of control slots of one data group that emulate controls of one
// emulated group.
struct EmulationRun {
    ControlGroup group;
    std::int64_t firstIndex;
    // An EmulatedKind code, copied to the record's kind.
    std::int64_t kind;
    std::int64_t emulatedGroup;
    std::vector<std::int64_t> emulatedControls;  // one per slot from firstIndex on
    // This flag and the next are passed through as the record's named and only-control-in-group
    // flags.
    bool named;
    bool only;
};

const std::vector<EmulationRun>& emulationRuns() {
    using K = std::int64_t;
    using G = ControlGroup;
    const K button = EmulatedKind::Button;
    const K encoder = EmulatedKind::Encoder;
    // Slot firstIndex + i emulates emulatedControls[i]. Cursor maps Up, Right, Down and Left to 0,
    // 3, 1 and 2. The faders emulate 0 to 6, then 8 at slot 7, leaving slots from 8 on without
    // emulation.
    static const std::vector<EmulationRun> runs{
        {G::MKeys, 0, button, 7, {0}, true, true},                         // M1: smpte/beats
        {G::MKeys, 1, button, 9, {0, 2, 3, 5}, true, false},               // M2-M5: global view
        {G::Transport, 0, button, 0, {0, 1, 2, 3, 4}, true, false},        // transport
        {G::Transport, 5, EmulatedKind::Jog, 0, {0}, true, true},          // Jog
        {G::WKeys, 0, button, 12, {0, 1, 2, 3, 4}, true, false},           // W1-W5: automation
        {G::RightEncoders, 0, encoder, 0, {0, 1, 2, 3}, false, false},     // pots
        {G::RightEncoders, 4, encoder, 2, {0}, true, true},                // display scroll
        {G::FKeys, 0, button, 1, {0, 1, 2, 3, 4, 5, 6, 7}, false, false},  // fkey
        {G::Bank, 0, button, 3, {0, 1, 2, 3}, true, false},                // bank_change
        {G::RightPage, 0, button, 17, {0, 1, 2, 3}, false, false},         // mute
        {G::RightPage, 4, button, 16, {0, 1, 2, 3}, false, false},         // solo
        {G::Keypad, 11, button, 5, {3}, true, false},                      // Enter: utilities
        {G::Keypad, 14, button, 5, {2}, true, false},          // Clear/Cancel: utilities
        {G::Cursor, 0, button, 2, {0, 3, 1, 2}, true, false},  // cursor
        {G::Misc, 0, button, 11, {0}, true, false},            // Shift: modifiers
        {G::Mutes, 0, button, 17, {0, 1, 2, 3, 4, 5, 6}, false, false},
        {G::Solos, 0, button, 16, {0, 1, 2, 3, 4, 5, 6}, false, false},
        {G::Aux, 0, button, 19, {0, 1, 2, 3, 4, 5, 6}, false, false},
        {G::Select, 0, button, 18, {0, 1, 2, 3, 4, 5, 6}, false, false},
        {G::FaderTouch, 0, button, 20, {0, 1, 2, 3, 4, 5, 6, 8}, false, false},
        {G::Faders, 0, EmulatedKind::Fader, 1, {0, 1, 2, 3, 4, 5, 6, 8}, false, false},
        {G::KDWLCDButtons, 0, button, 18, {0, 1, 2, 3, 4, 5, 6}, false, false},
        {G::KDW2Encoders, 0, encoder, 0, {0, 1, 2, 3, 4, 5, 6}, false, false},
        {G::KDW2EncoderSwitches, 0, button, 19, {0, 1, 2, 3, 4, 5, 6}, false, false},
    };
    return runs;
}

}  // namespace

std::span<const VNLLayoutEntry> controlTable(std::int64_t group) {
    return tableOf(controlTables(), group);
}

// An unknown group or an out-of-range index gives an empty name.
std::string controlName(std::int64_t group, std::int64_t index) {
    const auto table = controlTable(group);
    return index >= 0 && static_cast<std::size_t>(index) < table.size()
               ? std::string(table[static_cast<std::size_t>(index)].name)
               : std::string();
}

std::span<const VNLLayoutEntry> displayTable(std::int64_t group) {
    return tableOf(displayTables(), group);
}

// The first run that covers the slot wins, found by linear scan. Right Encoder 5 (index 4) misses
// the first run, since offset 4 is past its four entries, and hits the second at offset 0, giving
// encoder control 0 of group 2. When no run matches, a default record is returned.
ControlEmulation controlEmulation(std::int64_t group, std::int64_t index) {
    for (const EmulationRun& run : emulationRuns()) {
        const std::int64_t offset = index - run.firstIndex;
        if (common::Index(run.group) != group || offset < 0 ||
            offset >= static_cast<std::int64_t>(run.emulatedControls.size())) {
            continue;
        }
        return {run.kind, run.emulatedGroup, run.emulatedControls[static_cast<std::size_t>(offset)],
                run.named, run.only};
    }
    return {};
}

// Only these have an emulation: the main LCD's first two lines, the timecode display, the KDW
// button displays below kStripsPerUnit, and the two unit lines. Every other group or index, the
// unit's LCD button displays included, gets a default record.
DisplayEmulation displayEmulation(std::int64_t group, std::int64_t index) {
    if (group < 0 || group >= common::kDisplayGroupCount) {
        return {};
    }
    switch (static_cast<DisplayGroup>(group)) {
        case DisplayGroup::MainLCD:
            if (index == 0 || index == 1)
                return {ControlType::LCDDisplay, index};
            break;
        case DisplayGroup::Timecode:
            if (index == 0)
                return {ControlType::TimecodeDisplay, 0};
            break;
        case DisplayGroup::KDWLCDButtons:
            if (index >= 0 && index < common::kStripsPerUnit)
                return {ControlType::LCDButtonDisplay, 0};
            break;
        case DisplayGroup::KyLines:
            if (index == 0 || index == 1)
                return {ControlType::TesselKyLCDDisplay, index};
            break;
        default:
            break;
    }
    return {};
}

}  // namespace vnl::app::tessel
