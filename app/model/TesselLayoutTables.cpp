#include "app/model/TesselLayoutTables.h"

#include <string>
#include <vector>

#include "app/model/VNLControl.h"

namespace vnl::app::tessel {
namespace {

using Table = std::vector<VNLLayoutEntry>;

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

Table transport() {
    Table table = named({"Rewind", "Fast Forward", "Stop", "Play", "Record"}, ControlType::Button);
    table.push_back({"Jog", ControlType::Jog});
    table.push_back({"Shuttle", ControlType::Shuttle});
    return table;
}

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
            name.replace(name.find("%b"), 2, std::to_string(button));
            name.replace(name.find("%k"), 2, std::to_string(bank));
            table.push_back({name, type});
        }
    }
    return table;
}

// Index (f - 1) * 5 + (p - 1): parameter p of function key f.
Table parameters() {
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
            const std::string suffix = "  F" + std::to_string(f) + "-P" + std::to_string(p);
            for (const char* action : {"Left Arrow", "Right Arrow", "Clear", "Enter"}) {
                table.push_back({std::string("TesselKy ") + action + suffix, ControlType::Button});
            }
        }
    }
    return table;
}

const std::vector<Table>& controlTables() {
    static const std::vector<Table> tables = [] {
        using CT = std::int64_t;
        const CT button = ControlType::Button;
        const CT encoder = ControlType::Encoder;
        return std::vector<Table>{
            numbered("M", 5, button),                                  // 0
            transport(),                                               // 1
            numbered("W", 7, button),                                  // 2
            numbered("Left Encoder ", 6, encoder),                     // 3
            numbered("Right Encoder ", 5, encoder),                    // 4
            numbered("F", 8, button),                                  // 5
            numbered("Left Page ", 8, button),                         // 6
            numbered("Bank ", 4, button),                              // 7
            numbered("Right Page ", 8, button),                        // 8
            numbered("R", 3, button),                                  // 9
            numbered("B", 3, button),                                  // 10
            numbered("Trackball ", 3, ControlType::FourWay),           // 11
            numbered("Trackball Ring ", 3, encoder),                   // 12
            keypad(),                                                  // 13
            named({"Up", "Right", "Down", "Left", "Center"}, button),  // 14
            named({"Shift", "Assign/Utility"}, button),                // 15
            numbered("Mute ", 32, button),                             // 16
            numbered("Solo ", 32, button),                             // 17
            numbered("Aux ", 32, button),                              // 18
            numbered("Select ", 32, button),                           // 19
            numbered("Fader Touch ", 32, button),                      // 20
            numbered("Fader ", 32, ControlType::Fader),                // 21
            numbered("Encoder Reset ", 6, button),                     // 22
            numbered("Select ", 8, ControlType::MultiColorButton),     // 23
            bankedButtons("TesselKy LCD Button %b - Bank %k", ControlType::MultiColorButton),
            numbered("TesselKy Bank ", 10, button),        // 25
            numbered("TesselKy F", 8, button),             // 26
            parameters(),                                  // 27
            parameterActions(),                            // 28
            numbered("KDW2 Encoder ", 32, encoder),        // 29
            numbered("KDW2 Encoder Switch ", 32, button),  // 30
        };
    }();
    return tables;
}

const std::vector<Table>& displayTables() {
    static const std::vector<Table> tables = [] {
        return std::vector<Table>{
            named({"Right Display Line 1", "Right Display Line 2", "Left Display Line 1",
                   "Left Display Line 2", "Center Display Line 1", "Center Display Line 2"},
                  ControlType::LCDDisplay),
            named({"Timecode Display"}, ControlType::TimecodeDisplay),
            numbered("KDW Button Display ", 8, ControlType::LCDButtonDisplay),
            numbered("TesselKy Display Line ", 2, ControlType::TesselKyLCDDisplay),
            bankedButtons("TesselKy Button Display %b Bank %k", ControlType::LCDButtonDisplay),
        };
    }();
    return tables;
}

std::span<const VNLLayoutEntry> tableOf(const std::vector<Table>& tables, std::int64_t group) {
    if (group < 0 || group >= static_cast<std::int64_t>(tables.size()))
        return {};
    return tables[static_cast<std::size_t>(group)];
}

// A run of control slots of one data group that emulate controls of one
// emulated group.
struct EmulationRun {
    std::int64_t group;
    std::int64_t firstIndex;
    std::int64_t kind;
    std::int64_t emulatedGroup;
    std::vector<std::int64_t> emulatedControls;  // one per slot from firstIndex on
    bool named;
    bool only;
};

const std::vector<EmulationRun>& emulationRuns() {
    using K = std::int64_t;
    const K button = EmulatedKind::Button;
    const K encoder = EmulatedKind::Encoder;
    static const std::vector<EmulationRun> runs{
        {0, 0, button, 7, {0}, true, true},                         // M1: smpte/beats
        {0, 1, button, 9, {0, 2, 3, 5}, true, false},               // M2-M5: global view
        {1, 0, button, 0, {0, 1, 2, 3, 4}, true, false},            // transport
        {1, 5, EmulatedKind::Jog, 0, {0}, true, true},              // Jog
        {2, 0, button, 12, {0, 1, 2, 3, 4}, true, false},           // W1-W5: automation
        {4, 0, encoder, 0, {0, 1, 2, 3}, false, false},             // pots
        {4, 4, encoder, 2, {0}, true, true},                        // display scroll
        {5, 0, button, 1, {0, 1, 2, 3, 4, 5, 6, 7}, false, false},  // fkey
        {7, 0, button, 3, {0, 1, 2, 3}, true, false},               // bank_change
        {8, 0, button, 17, {0, 1, 2, 3}, false, false},             // mute
        {8, 4, button, 16, {0, 1, 2, 3}, false, false},             // solo
        {13, 11, button, 5, {3}, true, false},                      // Enter: utilities
        {13, 14, button, 5, {2}, true, false},                      // Clear/Cancel: utilities
        {14, 0, button, 2, {0, 3, 1, 2}, true, false},              // cursor
        {15, 0, button, 11, {0}, true, false},                      // Shift: modifiers
        {16, 0, button, 17, {0, 1, 2, 3, 4, 5, 6}, false, false},
        {17, 0, button, 16, {0, 1, 2, 3, 4, 5, 6}, false, false},
        {18, 0, button, 19, {0, 1, 2, 3, 4, 5, 6}, false, false},
        {19, 0, button, 18, {0, 1, 2, 3, 4, 5, 6}, false, false},
        {20, 0, button, 20, {0, 1, 2, 3, 4, 5, 6, 8}, false, false},
        {21, 0, EmulatedKind::Fader, 1, {0, 1, 2, 3, 4, 5, 6, 8}, false, false},
        {23, 0, button, 18, {0, 1, 2, 3, 4, 5, 6}, false, false},
        {29, 0, encoder, 0, {0, 1, 2, 3, 4, 5, 6}, false, false},
        {30, 0, button, 19, {0, 1, 2, 3, 4, 5, 6}, false, false},
    };
    return runs;
}

}  // namespace

std::span<const VNLLayoutEntry> controlTable(std::int64_t group) {
    return tableOf(controlTables(), group);
}

std::span<const VNLLayoutEntry> displayTable(std::int64_t group) {
    return tableOf(displayTables(), group);
}

ControlEmulation controlEmulation(std::int64_t group, std::int64_t index) {
    for (const EmulationRun& run : emulationRuns()) {
        const std::int64_t offset = index - run.firstIndex;
        if (run.group != group || offset < 0 ||
            offset >= static_cast<std::int64_t>(run.emulatedControls.size())) {
            continue;
        }
        return {run.kind, run.emulatedGroup, run.emulatedControls[static_cast<std::size_t>(offset)],
                run.named, run.only};
    }
    return {};
}

DisplayEmulation displayEmulation(std::int64_t group, std::int64_t index) {
    switch (group) {
        case 0:
            if (index == 0 || index == 1)
                return {ControlType::LCDDisplay, index};
            break;
        case 1:
            if (index == 0)
                return {ControlType::TimecodeDisplay, 0};
            break;
        case 2:
            if (index >= 0 && index < 8)
                return {ControlType::LCDButtonDisplay, 0};
            break;
        case 3:
            if (index == 0 || index == 1)
                return {ControlType::TesselKyLCDDisplay, index};
            break;
        default:
            break;
    }
    return {};
}

}  // namespace vnl::app::tessel
