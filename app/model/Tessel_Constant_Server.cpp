#include "app/model/Tessel_Constant_Server.h"

#include <array>

namespace vnl::app {

namespace {

using Index = VNL_Constant_Server::Index;

// ---- Data groups ------------------------------------------------------------

struct DataGroupInfo {
    Index controls;
    std::string_view name;
    std::string_view icon;
};

// The KDW2 encoder groups (29, 30) hold 32 controls like the other channel
// groups of the expansion units, so every stored control of theirs is read.
constexpr std::array<DataGroupInfo, 31> kDataGroups{{
    {5, "M", "tsl_btn"},
    {7, "Transport", "xport"},
    {7, "W", "tsl_btn"},
    {6, "Left Encoders", "encoder"},
    {5, "Right Encoders", "encoder"},
    {8, "F", "rect_btn"},
    {8, "Left Page", "rect_btn"},
    {4, "Bank", "rect_btn"},
    {8, "Right Page", "rect_btn"},
    {3, "R", "tsl_btn"},
    {3, "B", "tsl_btn"},
    {3, "Trackballs", "tball"},
    {3, "TrackballRings", "tb_ring"},
    {16, "Keypad", "keypad"},
    {5, "Cursor", "vstick"},
    {2, "Misc", "rect_btn"},
    {32, "Mutes", "rect_btn"},
    {32, "Solos", "rect_btn"},
    {32, "Aux", "rect_btn"},
    {32, "Select", "rect_btn"},
    {32, "Touch", "mini_fader_touch"},
    {32, "Faders", "minifdr"},
    {6, "Resets", "tessel_mini_reset"},
    {8, "KDW(2) LCD Buttons", "kdw_mini_lcd"},
    {240, "TesselKy LCD Buttons", "kdw_mini_lcd"},
    {10, "TesselKy Bank Buttons", "tessellightedsquare"},
    {8, "TesselKy F Buttons", "tessellightedsquare"},
    {40, "TesselKy Param Buttons ", "rect_btn"},
    {160, "TesselKy Action Buttons", "rect_btn"},
    {32, "KDW2 Encoders", "kestrelencoder"},
    {32, "KDW2 Encoder Switches", "mini_fader_touch"},
}};

const DataGroupInfo* dataGroupInfo(Index dataGroup) {
    if (dataGroup < 0 || static_cast<std::size_t>(dataGroup) >= kDataGroups.size()) {
        return nullptr;
    }
    return &kDataGroups[static_cast<std::size_t>(dataGroup)];
}

// ---- On-screen groups to data groups ------------------------------------------

// How an on-screen control number becomes a data index.
enum class Rule : std::uint8_t {
    Same,           // index = control
    FKeys,          // control 8 is Shift (data group 15, index 0)
    BankKeys,       // control 4 is Assign/Utility (data group 15, index 1)
    RBPair,         // pair k of an R (even control) and a B (odd control) button
    JogShuttle,     // controls 1 and 2 are the jog wheel and shuttle ring (indices 5, 6)
    TrackballPair,  // trackball k: odd control the ball, even control its ring
    Cursor,         // controls 1 to 5 are Up, Right, Down, Left, Center
};

struct OnscreenGroupRow {
    Index dataGroup;
    Rule rule;
};

constexpr std::array<OnscreenGroupRow, 49> kOnscreenGroups{{
    {0, Rule::Same},            // 0  M
    {1, Rule::Same},            // 1  transport buttons
    {2, Rule::Same},            // 2  W 1 and 7
    {2, Rule::Same},            // 3  W 2 and 6
    {2, Rule::Same},            // 4  W 3 to 5
    {3, Rule::Same},            // 5  left encoders 1 to 3
    {3, Rule::Same},            // 6  left encoders 4 to 6
    {4, Rule::Same},            // 7  right encoders
    {5, Rule::FKeys},           // 8  F keys and Shift
    {6, Rule::Same},            // 9  left page 1 to 4
    {6, Rule::Same},            // 10 left page 5 to 8
    {7, Rule::BankKeys},        // 11 bank keys and Assign/Utility
    {8, Rule::Same},            // 12 right page
    {9, Rule::RBPair},          // 13 R1/B1
    {9, Rule::RBPair},          // 14 R2/B2
    {9, Rule::RBPair},          // 15 R3/B3
    {1, Rule::JogShuttle},      // 16 jog and shuttle
    {11, Rule::TrackballPair},  // 17 trackball 1 and ring
    {11, Rule::TrackballPair},  // 18 trackball 2 and ring
    {11, Rule::TrackballPair},  // 19 trackball 3 and ring
    {13, Rule::Same},           // 20 keypad 0 to 11
    {13, Rule::Same},           // 21 keypad 12 to 15
    {14, Rule::Cursor},         // 22 cursor pad
    {16, Rule::Same},           // 23 mutes
    {17, Rule::Same},           // 24 solos
    {18, Rule::Same},           // 25 aux
    {19, Rule::Same},           // 26 select
    {20, Rule::Same},           // 27 fader touch
    {21, Rule::Same},           // 28 faders
    {22, Rule::Same},           // 29 encoder resets 1 to 3
    {22, Rule::Same},           // 30 encoder resets 4 to 6
    {0, Rule::Same},            // 31
    {0, Rule::Same},            // 32
    {0, Rule::Same},            // 33
    {0, Rule::Same},            // 34
    {0, Rule::Same},            // 35
    {0, Rule::Same},            // 36
    {0, Rule::Same},            // 37
    {0, Rule::Same},            // 38
    {23, Rule::Same},           // 39 KDW(2) LCD buttons
    {24, Rule::Same},           // 40 24-channel LCD buttons
    {25, Rule::Same},           // 41 24-channel bank buttons
    {26, Rule::Same},           // 42 24-channel F1 to F4
    {26, Rule::Same},           // 43 24-channel F5 to F8
    {27, Rule::Same},           // 44 24-channel parameter buttons
    {28, Rule::Same},           // 45 24-channel action buttons
    {29, Rule::Same},           // 46 KDW2 encoders
    {30, Rule::Same},           // 47 KDW2 encoder switches
    {5, Rule::Same},            // 48
}};

constexpr Index kFirstRBPairGroup = 13;
constexpr Index kFirstTrackballGroup = 17;
constexpr Index kMiscDataGroup = 15;

DataAddress applyRule(const OnscreenGroupRow& row, Index group, Index control) {
    const bool odd = control % 2 == 1;
    switch (row.rule) {
        case Rule::Same:
            break;
        case Rule::FKeys:
            if (control == 8) {
                return {kMiscDataGroup, 0};
            }
            break;
        case Rule::BankKeys:
            if (control == 4) {
                return {kMiscDataGroup, 1};
            }
            break;
        case Rule::RBPair:
            return {odd ? 10 : 9, group - kFirstRBPairGroup};
        case Rule::JogShuttle:
            return {row.dataGroup, control + 4};
        case Rule::TrackballPair:
            return {odd ? 11 : 12, group - kFirstTrackballGroup};
        case Rule::Cursor:
            return {row.dataGroup, control - 1};
    }
    return {row.dataGroup, control};
}

// ---- Data groups to on-screen groups ------------------------------------------

OnscreenAddress onscreenOf(Index dataGroup, Index i) {
    switch (dataGroup) {
        case 0:
            return {0, i};
        case 1:
            return i < 5 ? OnscreenAddress{1, i} : OnscreenAddress{16, i - 4};
        case 2:
            return {(i == 0 || i == 6) ? 2 : (i == 1 || i == 5) ? 3 : 4, i};
        case 3:
            return {i < 3 ? 5 : 6, i};
        case 4:
            return {7, i};
        case 5:
            return {8, i};
        case 6:
            return {i < 4 ? 9 : 10, i};
        case 7:
            return {11, i};
        case 8:
            return {12, i};
        case 9:
            return {kFirstRBPairGroup + i, 0};
        case 10:
            return {kFirstRBPairGroup + i, 1};
        case 11:
            return {kFirstTrackballGroup + i, 1};
        case 12:
            return {kFirstTrackballGroup + i, 2};
        case 13:
            return {i < 12 ? 20 : 21, i};
        case 14:
            return {22, i + 1};
        case kMiscDataGroup:
            return i == 0 ? OnscreenAddress{8, 8} : OnscreenAddress{11, 4};
        case 22:
            return {i < 3 ? 29 : 30, i};
        case 23:
            return {39, i};
        case 24:
            return {40, i};
        case 25:
            return {41, i};
        case 26:
            return {i < 4 ? 42 : 43, i};
        case 27:
            return {44, i};
        case 28:
            return {45, i};
        case 29:
            return {46, i};
        case 30:
            return {47, i};
        default:  // the channel groups 16 to 21
            return {dataGroup + 7, i};
    }
}

// ---- Displays -------------------------------------------------------------------

constexpr std::array<Index, 5> kDisplaysPerGroup{6, 1, 8, 2, 240};

constexpr Index kNoDisplayGroup = -1;
// On-screen display groups 0 to 2 are the right, left and centre LCDs, 3 the
// timecode, 5 the KDW button labels, 6 the 24-channel unit's display and 7 to
// 10 its LCD-button labels; 4 is not used.
constexpr std::array<Index, 11> kOnscreenDisplayGroups{0, 0, 0, 1, kNoDisplayGroup, 2, 3,
                                                       4, 4, 4, 4};

constexpr Index kLCDButtonsPerBank = 24;
constexpr Index kLCDButtonsPerOnscreenGroup = 6;
constexpr Index kFirstLCDButtonDisplayGroup = 7;

// Records per display group 0 to 4 and display 0 to 5.
using SourceTable = std::array<std::array<SourceControlGroup, 6>, 5>;
constexpr SourceTable kSourceControlGroups{{
    {{{4, 0, 5, 40}, {4, 0, 5, 40}, {3, 0, 3, 24}, {3, 0, 3, 24}, {3, 3, 3, 24}, {3, 3, 3, 24}}},
}};

using EmulatedTable = std::array<std::array<EmulatedDisplayInfo, 6>, 5>;
constexpr EmulatedTable kEmulatedDisplays{{
    {{{5, 40}, {5, 40}, {3, 24}, {3, 24}, {3, 24}, {3, 24}}},
    {{{0, 8}}},
    {{{8, 8}}},
    {{{5, 40}, {5, 40}}},
    {{{8, 8}}},
}};

template <typename Table>
const auto* recordAt(const Table& table, Index group, Index display) {
    using Record = typename Table::value_type::value_type;
    if (group < 0 || static_cast<std::size_t>(group) >= table.size() || display < 0 ||
        static_cast<std::size_t>(display) >= table[0].size()) {
        return static_cast<const Record*>(nullptr);
    }
    return &table[static_cast<std::size_t>(group)][static_cast<std::size_t>(display)];
}

const SourceControlGroup kNoSource{};
const EmulatedDisplayInfo kNoEmulatedDisplay{};

}  // namespace

bool Tessel_Constant_Server::holdsControl(Index dataGroup, Index index) const {
    return index >= 0 && index < numberOfControlsInGroup(dataGroup);
}

bool Tessel_Constant_Server::holdsDisplay(Index displayGroup, Index index) const {
    return index >= 0 && index < numberOfDisplaysInGroup(displayGroup);
}

std::optional<DataAddress> Tessel_Constant_Server::onscreenGroupToDataGroup(
    Index onscreenGroup, Index onscreenControl) const {
    if (onscreenGroup < 0 || static_cast<std::size_t>(onscreenGroup) >= kOnscreenGroups.size() ||
        onscreenControl < 0) {
        return std::nullopt;
    }
    const auto& row = kOnscreenGroups[static_cast<std::size_t>(onscreenGroup)];
    const DataAddress address = applyRule(row, onscreenGroup, onscreenControl);
    if (!holdsControl(address.group, address.index)) {
        return std::nullopt;
    }
    return address;
}

std::optional<OnscreenAddress> Tessel_Constant_Server::modelDataGroupIDToOnscreenGroup(
    Index dataGroup, Index index) const {
    if (!holdsControl(dataGroup, index)) {
        return std::nullopt;
    }
    return onscreenOf(dataGroup, index);
}

std::optional<DataAddress> Tessel_Constant_Server::onscreenDisplayGroupToDataDisplayGroup(
    Index onscreenDisplayGroup, Index onscreenDisplay) const {
    if (onscreenDisplayGroup < 0 ||
        static_cast<std::size_t>(onscreenDisplayGroup) >= kOnscreenDisplayGroups.size()) {
        return std::nullopt;
    }
    const Index displayGroup =
        kOnscreenDisplayGroups[static_cast<std::size_t>(onscreenDisplayGroup)];
    if (displayGroup == kNoDisplayGroup || !holdsDisplay(displayGroup, onscreenDisplay)) {
        return std::nullopt;
    }
    return DataAddress{displayGroup, onscreenDisplay};
}

std::optional<OnscreenAddress>
Tessel_Constant_Server::modelDataDisplayGroupIDToOnscreenDisplayGroup(Index displayGroup,
                                                                      Index index) const {
    if (!holdsDisplay(displayGroup, index)) {
        return std::nullopt;
    }
    switch (displayGroup) {
        case 0:
            return OnscreenAddress{index / 2, index};
        case 1:
            return OnscreenAddress{3, index};
        case 2:
            return OnscreenAddress{5, index};
        case 3:
            return OnscreenAddress{6, index};
        default: {
            const Index inBank = index % kLCDButtonsPerBank;
            return OnscreenAddress{
                kFirstLCDButtonDisplayGroup + inBank / kLCDButtonsPerOnscreenGroup, inBank};
        }
    }
}

std::optional<Index> Tessel_Constant_Server::onscreenTrackballGroupIDForTrackball(
    Index trackball) const {
    if (!holdsControl(trackballDataGroupID(), trackball)) {
        return std::nullopt;
    }
    return kFirstTrackballGroup + trackball;
}

Index Tessel_Constant_Server::trackballDataGroupID() const {
    return 11;
}

bool Tessel_Constant_Server::onscreenGroupContainsChannelControls(Index onscreenGroup) const {
    return (onscreenGroup >= 23 && onscreenGroup <= 28) || onscreenGroup == 39;
}

Index Tessel_Constant_Server::lcdDisplayGroupID() const {
    return 0;
}

Index Tessel_Constant_Server::tcDisplayGroupID() const {
    return 1;
}

Index Tessel_Constant_Server::idForLCDDisplay(Index display, Index line) const {
    if (display < 0 || display > 2 || line < 0 || line > 1) {
        return 0;
    }
    return line + 2 * display;
}

Index Tessel_Constant_Server::idForTimecodeDisplay(Index) const {
    return 0;
}

Index Tessel_Constant_Server::widthOfDisplay(Index display, Index displayGroup) const {
    if (!holdsDisplay(displayGroup, display)) {
        return 0;
    }
    switch (displayGroup) {
        case 0:
            return display < 2 ? 40 : 24;
        case 1:
            return 8;
        case 2:
            return 7;
        case 3:
            return 40;
        default:
            return 0;
    }
}

const SourceControlGroup& Tessel_Constant_Server::sourceControlGroupFromGroup(Index displayGroup,
                                                                              Index display) const {
    const auto* record = recordAt(kSourceControlGroups, displayGroup, display);
    return record != nullptr ? *record : kNoSource;
}

const EmulatedDisplayInfo& Tessel_Constant_Server::emulatedDisplayInfoFromGroup(
    Index displayGroup, Index display) const {
    const auto* record = recordAt(kEmulatedDisplays, displayGroup, display);
    return record != nullptr ? *record : kNoEmulatedDisplay;
}

Index Tessel_Constant_Server::numberOfControlsInGroup(Index dataGroup) const {
    const auto* info = dataGroupInfo(dataGroup);
    return info != nullptr ? info->controls : 0;
}

Index Tessel_Constant_Server::numberOfDisplaysInGroup(Index displayGroup) const {
    if (displayGroup < 0 || static_cast<std::size_t>(displayGroup) >= kDisplaysPerGroup.size()) {
        return 0;
    }
    return kDisplaysPerGroup[static_cast<std::size_t>(displayGroup)];
}

std::optional<std::string_view> Tessel_Constant_Server::groupIconNameForGroup(
    Index dataGroup) const {
    const auto* info = dataGroupInfo(dataGroup);
    return info != nullptr ? std::optional(info->icon) : std::nullopt;
}

std::optional<std::string_view> Tessel_Constant_Server::dataModelGroupNameForGroup(
    Index dataGroup) const {
    const auto* info = dataGroupInfo(dataGroup);
    return info != nullptr ? std::optional(info->name) : std::nullopt;
}

Index Tessel_Constant_Server::peripheralCount() const {
    return 0;
}

std::optional<std::string_view> Tessel_Constant_Server::nibNameForPeripheralAtIndex(Index) const {
    return std::nullopt;
}

}  // namespace vnl::app
