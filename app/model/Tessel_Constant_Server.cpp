/*
 * Answers the shared constant-server interface for this surface from fixed tables. It reports how
 * many controls each data group holds, with its name and icon, and how on-screen control groups
 * and numbers map to data addresses and back. It also gives the number, width and source controls
 * of each display group's displays. Forward mappings apply a per-row rule and then reject any
 * address the data group does not hold. Reverse mappings check the address first and then compute
 * the on-screen position in a switch. Out-of-range input yields nullopt, zero or a default record.
 */
#include "app/model/Tessel_Constant_Server.h"

#include <array>

#include "VNLCommon/ControlGroups.h"

namespace vnl::app {

namespace {

using Index = VNL_Constant_Server::Index;
using common::ControlGroup;
using common::DisplayGroup;
using G = ControlGroup;

// The overloads let control groups and display groups become table indices in the same way.
constexpr Index GroupIndex(ControlGroup group) {
    return common::Index(group);
}
constexpr Index GroupIndex(DisplayGroup group) {
    return common::Index(group);
}

// ---- Data groups ------------------------------------------------------------

struct DataGroupInfo {
    ControlGroup group;
    // Upper bound for holdsControl: valid indices run from 0 to controls - 1.
    Index controls;
    std::string_view name;
    std::string_view icon;
};

// The KDW2 encoder groups (29, 30) hold 32 controls like the other channel
// groups of the expansion units, so every stored control of theirs is read.
constexpr std::array<DataGroupInfo, common::kControlGroupCount> kDataGroups{{
    {G::MKeys, 5, "M", "tsl_btn"},
    {G::Transport, 7, "Transport", "xport"},
    {G::WKeys, 7, "W", "tsl_btn"},
    {G::LeftEncoders, 6, "Left Encoders", "encoder"},
    {G::RightEncoders, 5, "Right Encoders", "encoder"},
    {G::FKeys, 8, "F", "rect_btn"},
    {G::LeftPage, 8, "Left Page", "rect_btn"},
    {G::Bank, 4, "Bank", "rect_btn"},
    {G::RightPage, 8, "Right Page", "rect_btn"},
    {G::RKeys, 3, "R", "tsl_btn"},
    {G::BKeys, 3, "B", "tsl_btn"},
    {G::Trackballs, 3, "Trackballs", "tball"},
    {G::TrackballRings, 3, "TrackballRings", "tb_ring"},
    {G::Keypad, 16, "Keypad", "keypad"},
    {G::Cursor, 5, "Cursor", "vstick"},
    {G::Misc, 2, "Misc", "rect_btn"},
    {G::Mutes, 32, "Mutes", "rect_btn"},
    {G::Solos, 32, "Solos", "rect_btn"},
    {G::Aux, 32, "Aux", "rect_btn"},
    {G::Select, 32, "Select", "rect_btn"},
    {G::FaderTouch, 32, "Touch", "mini_fader_touch"},
    {G::Faders, 32, "Faders", "minifdr"},
    {G::EncoderResets, 6, "Resets", "tessel_mini_reset"},
    {G::KDWLCDButtons, 8, "KDW(2) LCD Buttons", "kdw_mini_lcd"},
    {G::KyLCDButtons, 240, "TesselKy LCD Buttons", "kdw_mini_lcd"},
    {G::KyBankButtons, 10, "TesselKy Bank Buttons", "tessellightedsquare"},
    {G::KyFButtons, 8, "TesselKy F Buttons", "tessellightedsquare"},
    {G::KyParameterButtons, 40, "TesselKy Param Buttons ", "rect_btn"},
    {G::KyActionButtons, 160, "TesselKy Action Buttons", "rect_btn"},
    {G::KDW2Encoders, 32, "KDW2 Encoders", "kestrelencoder"},
    {G::KDW2EncoderSwitches, 32, "KDW2 Encoder Switches", "mini_fader_touch"},
}};

// Runs at compile time. Entry i must describe data group i because dataGroupInfo indexes the array
// by group number directly, so a reordered entry fails the static_assert.
constexpr bool InGroupOrder() {
    for (std::uint32_t i = 0; i < kDataGroups.size(); ++i) {
        if (common::Index(kDataGroups[i].group) != i) {
            return false;
        }
    }
    return true;
}
static_assert(InGroupOrder(), "kDataGroups is indexed by data group");

// Negative or too-large groups give nullptr; the callers turn that into 0 or nullopt.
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

// One row per on-screen group, indexed by the on-screen group number. dataGroup is where Same-rule
// controls land and the base group for the JogShuttle and Cursor rules.
struct OnscreenGroupRow {
    ControlGroup dataGroup;
    Rule rule;
};

// Several on-screen groups can map to one data group with the control number used unchanged as the
// data index. Rows 9 and 10, for example, both address Left Page, and the split only matters for
// the reverse mapping.
constexpr std::array<OnscreenGroupRow, 49> kOnscreenGroups{{
    {G::MKeys, Rule::Same},                // 0  M
    {G::Transport, Rule::Same},            // 1  transport buttons
    {G::WKeys, Rule::Same},                // 2  W 1 and 7
    {G::WKeys, Rule::Same},                // 3  W 2 and 6
    {G::WKeys, Rule::Same},                // 4  W 3 to 5
    {G::LeftEncoders, Rule::Same},         // 5  left encoders 1 to 3
    {G::LeftEncoders, Rule::Same},         // 6  left encoders 4 to 6
    {G::RightEncoders, Rule::Same},        // 7  right encoders
    {G::FKeys, Rule::FKeys},               // 8  F keys and Shift
    {G::LeftPage, Rule::Same},             // 9  left page 1 to 4
    {G::LeftPage, Rule::Same},             // 10 left page 5 to 8
    {G::Bank, Rule::BankKeys},             // 11 bank keys and Assign/Utility
    {G::RightPage, Rule::Same},            // 12 right page
    {G::RKeys, Rule::RBPair},              // 13 R1/B1
    {G::RKeys, Rule::RBPair},              // 14 R2/B2
    {G::RKeys, Rule::RBPair},              // 15 R3/B3
    {G::Transport, Rule::JogShuttle},      // 16 jog and shuttle
    {G::Trackballs, Rule::TrackballPair},  // 17 trackball 1 and ring
    {G::Trackballs, Rule::TrackballPair},  // 18 trackball 2 and ring
    {G::Trackballs, Rule::TrackballPair},  // 19 trackball 3 and ring
    {G::Keypad, Rule::Same},               // 20 keypad 0 to 11
    {G::Keypad, Rule::Same},               // 21 keypad 12 to 15
    {G::Cursor, Rule::Cursor},             // 22 cursor pad
    {G::Mutes, Rule::Same},                // 23 mutes
    {G::Solos, Rule::Same},                // 24 solos
    {G::Aux, Rule::Same},                  // 25 aux
    {G::Select, Rule::Same},               // 26 select
    {G::FaderTouch, Rule::Same},           // 27 fader touch
    {G::Faders, Rule::Same},               // 28 faders
    {G::EncoderResets, Rule::Same},        // 29 encoder resets 1 to 3
    {G::EncoderResets, Rule::Same},        // 30 encoder resets 4 to 6
    {G::MKeys, Rule::Same},                // 31
    {G::MKeys, Rule::Same},                // 32
    {G::MKeys, Rule::Same},                // 33
    {G::MKeys, Rule::Same},                // 34
    {G::MKeys, Rule::Same},                // 35
    {G::MKeys, Rule::Same},                // 36
    {G::MKeys, Rule::Same},                // 37
    {G::MKeys, Rule::Same},                // 38
    {G::KDWLCDButtons, Rule::Same},        // 39 KDW(2) LCD buttons
    {G::KyLCDButtons, Rule::Same},         // 40 24-channel LCD buttons
    {G::KyBankButtons, Rule::Same},        // 41 24-channel bank buttons
    {G::KyFButtons, Rule::Same},           // 42 24-channel F1 to F4
    {G::KyFButtons, Rule::Same},           // 43 24-channel F5 to F8
    {G::KyParameterButtons, Rule::Same},   // 44 24-channel parameter buttons
    {G::KyActionButtons, Rule::Same},      // 45 24-channel action buttons
    {G::KDW2Encoders, Rule::Same},         // 46 KDW2 encoders
    {G::KDW2EncoderSwitches, Rule::Same},  // 47 KDW2 encoder switches
    {G::FKeys, Rule::Same},                // 48
}};

// On-screen groups 13 to 15 hold the R/B pairs, so group minus 13 is the pair index.
constexpr Index kFirstRBPairGroup = 13;
// On-screen groups 17 to 19 hold the trackballs, so group minus 17 is the trackball index.
constexpr Index kFirstTrackballGroup = 17;
constexpr Index kMiscDataGroup = GroupIndex(G::Misc);

// Turns an on-screen control into a data address without range checks; the caller validates the
// result. The parity of the control decides R against B and ball against ring.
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
        // The pair index comes from the on-screen group, not the control. Group 14 with control 1
        // (odd) gives B keys index 1; with control 0 it gives R keys index 1.
        case Rule::RBPair:
            return {GroupIndex(odd ? G::BKeys : G::RKeys), group - kFirstRBPairGroup};
        // Control 1 becomes Transport index 5 and control 2 becomes index 6.
        case Rule::JogShuttle:
            return {GroupIndex(row.dataGroup), control + 4};
        // For example, group 18 with control 1 gives Trackballs index 1, and with control 2 gives
        // TrackballRings index 1.
        case Rule::TrackballPair:
            return {GroupIndex(odd ? G::Trackballs : G::TrackballRings),
                    group - kFirstTrackballGroup};
        // Cursor controls count from 1, so control 3 becomes index 2.
        case Rule::Cursor:
            return {GroupIndex(row.dataGroup), control - 1};
    }
    // Reached for Same, and for FKeys and BankKeys controls other than 8 and 4; the control number
    // is kept as the index.
    return {GroupIndex(row.dataGroup), control};
}

// ---- Data groups to on-screen groups ------------------------------------------

OnscreenAddress onscreenOf(Index dataGroup, Index i) {
    switch (static_cast<ControlGroup>(dataGroup)) {
        case G::MKeys:
            return {0, i};
        case G::Transport:
            // Transport indices 5 and 6 go to on-screen group 16 as controls 1 and 2, which undoes
            // the +4 of JogShuttle.
            return i < 5 ? OnscreenAddress{1, i} : OnscreenAddress{16, i - 4};
        case G::WKeys:
            // The W keys are split over three on-screen groups: indices 0 and 6 go to group 2, 1
            // and 5 to group 3, and 2 to 4 to group 4.
            return {(i == 0 || i == 6) ? 2 : (i == 1 || i == 5) ? 3 : 4, i};
        case G::LeftEncoders:
            return {i < 3 ? 5 : 6, i};
        case G::RightEncoders:
            return {7, i};
        case G::FKeys:
            return {8, i};
        case G::LeftPage:
            return {i < 4 ? 9 : 10, i};
        case G::Bank:
            return {11, i};
        case G::RightPage:
            return {12, i};
        case G::RKeys:
            // R and B buttons share on-screen groups 13 to 15. R is control 0 and B control 1,
            // matching the even/odd split in applyRule.
            return {kFirstRBPairGroup + i, 0};
        case G::BKeys:
            return {kFirstRBPairGroup + i, 1};
        case G::Trackballs:
            // The ball is control 1 and its ring control 2 of the same on-screen group.
            return {kFirstTrackballGroup + i, 1};
        case G::TrackballRings:
            return {kFirstTrackballGroup + i, 2};
        case G::Keypad:
            return {i < 12 ? 20 : 21, i};
        case G::Cursor:
            // Undoes the Cursor rule: data index 2 goes back to control 3.
            return {22, i + 1};
        case G::Misc:
            // Misc index 0 returns to F-key control 8 (Shift); index 1 returns to bank control 4.
            return i == 0 ? OnscreenAddress{8, 8} : OnscreenAddress{11, 4};
        case G::EncoderResets:
            return {i < 3 ? 29 : 30, i};
        case G::KDWLCDButtons:
            return {39, i};
        case G::KyLCDButtons:
            return {40, i};
        case G::KyBankButtons:
            return {41, i};
        case G::KyFButtons:
            return {i < 4 ? 42 : 43, i};
        case G::KyParameterButtons:
            return {44, i};
        case G::KyActionButtons:
            return {45, i};
        case G::KDW2Encoders:
            return {46, i};
        case G::KDW2EncoderSwitches:
            return {47, i};
        default:  // the channel groups from the mutes to the faders
            // Every data group without its own case is one of 16 to 21 (mutes to faders), and
            // adding 7 gives on-screen groups 23 to 28.
            return {dataGroup + 7, i};
    }
}

// ---- Displays -------------------------------------------------------------------

// In display-group order: main LCD, timecode, KDW LCD buttons, 24-channel unit's
// lines and its LCD buttons.
constexpr std::array<Index, common::kDisplayGroupCount> kDisplaysPerGroup{6, 1, 8, 2, 240};

// Marks on-screen display group 4, which maps to no data display group.
constexpr Index kNoDisplayGroup = -1;
// On-screen display groups 0 to 2 are the right, left and centre LCDs, 3 the
// timecode, 5 the KDW button labels, 6 the 24-channel unit's display and 7 to
// 10 its LCD-button labels; 4 is not used.
constexpr Index kMainLCD = GroupIndex(DisplayGroup::MainLCD);
constexpr Index kKyLCDButtons = GroupIndex(DisplayGroup::KyLCDButtons);
// Indexed by on-screen display group. Three entries share the main LCD and four share the
// 24-channel LCD buttons; the display number passes through unchanged.
constexpr std::array<Index, 11> kOnscreenDisplayGroups{kMainLCD,
                                                       kMainLCD,
                                                       kMainLCD,
                                                       GroupIndex(DisplayGroup::Timecode),
                                                       kNoDisplayGroup,
                                                       GroupIndex(DisplayGroup::KDWLCDButtons),
                                                       GroupIndex(DisplayGroup::KyLines),
                                                       kKyLCDButtons,
                                                       kKyLCDButtons,
                                                       kKyLCDButtons,
                                                       kKyLCDButtons};

constexpr Index kLCDButtonsPerBank = common::kKyLCDButtonsPerBank;
constexpr Index kLCDButtonsPerOnscreenGroup = 6;
// The 24-channel LCD-button labels start at on-screen display group 7, and each such group shows
// kLCDButtonsPerOnscreenGroup buttons.
constexpr Index kFirstLCDButtonDisplayGroup = 7;

// Records per display group and display 0 to 5: the main LCD's 40-character
// lines name the right encoders, its 24-character lines the left ones.
constexpr Index kRightEncoders = GroupIndex(G::RightEncoders);
constexpr Index kLeftEncoders = GroupIndex(G::LeftEncoders);
using SourceTable = std::array<std::array<SourceControlGroup, 6>, common::kDisplayGroupCount>;
// Only the main LCD's row is given; the rows of the other display groups are default records.
constexpr SourceTable kSourceControlGroups{{
    {{{kRightEncoders, 0, 5, 40},
      {kRightEncoders, 0, 5, 40},
      {kLeftEncoders, 0, 3, 24},
      {kLeftEncoders, 0, 3, 24},
      {kLeftEncoders, 3, 3, 24},
      {kLeftEncoders, 3, 3, 24}}},
}};

using EmulatedTable = std::array<std::array<EmulatedDisplayInfo, 6>, common::kDisplayGroupCount>;
// Rows follow display-group order. Entries not listed in a row are value-initialized.
constexpr EmulatedTable kEmulatedDisplays{{
    {{{5, 40}, {5, 40}, {3, 24}, {3, 24}, {3, 24}, {3, 24}}},
    {{{0, 8}}},
    {{{8, 8}}},
    {{{5, 40}, {5, 40}}},
    {{{8, 8}}},
}};

// Checks both indices, using the first row's length as the inner bound, since every row has the
// same size. The null pointer is cast to the record type so both returns deduce the same type.
template <typename Table>
const auto* recordAt(const Table& table, Index group, Index display) {
    using Record = typename Table::value_type::value_type;
    if (group < 0 || static_cast<std::size_t>(group) >= table.size() || display < 0 ||
        static_cast<std::size_t>(display) >= table[0].size()) {
        return static_cast<const Record*>(nullptr);
    }
    return &table[static_cast<std::size_t>(group)][static_cast<std::size_t>(display)];
}

// Fallback records for out-of-range lookups. They have static storage, so the references returned
// below stay valid.
const SourceControlGroup kNoSource{};
const EmulatedDisplayInfo kNoEmulatedDisplay{};

}  // namespace

// An unknown group reports 0 controls, so every index fails for it.
bool Tessel_Constant_Server::holdsControl(Index dataGroup, Index index) const {
    return index >= 0 && index < numberOfControlsInGroup(dataGroup);
}

bool Tessel_Constant_Server::holdsDisplay(Index displayGroup, Index index) const {
    return index >= 0 && index < numberOfDisplaysInGroup(displayGroup);
}

// For example, on-screen group 0 with control 5 becomes MKeys index 5, which is rejected because
// MKeys holds 5 controls (indices 0 to 4).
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
    // The check comes first because onscreenOf assumes a known group and index.
    if (!holdsControl(dataGroup, index)) {
        return std::nullopt;
    }
    return onscreenOf(dataGroup, index);
}

// For example, on-screen group 1 with display 3 gives main LCD display 3. Group 4 and any index
// beyond the group's display count give nullopt.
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
    switch (static_cast<DisplayGroup>(displayGroup)) {
        case DisplayGroup::MainLCD:
            // Two lines per LCD: displays 0 and 1 go to on-screen group 0, 2 and 3 to group 1, and
            // 4 and 5 to group 2.
            return OnscreenAddress{index / 2, index};
        case DisplayGroup::Timecode:
            return OnscreenAddress{3, index};
        case DisplayGroup::KDWLCDButtons:
            return OnscreenAddress{5, index};
        case DisplayGroup::KyLines:
            return OnscreenAddress{6, index};
        case DisplayGroup::KyLCDButtons: {
            // Only the position within a bank counts. A button at in-bank position 13 lands in
            // on-screen group 7 + 13 / 6 = 9, keeping 13 as its number.
            const Index inBank = index % kLCDButtonsPerBank;
            return OnscreenAddress{
                kFirstLCDButtonDisplayGroup + inBank / kLCDButtonsPerOnscreenGroup, inBank};
        }
    }
    return std::nullopt;
}

std::optional<Index> Tessel_Constant_Server::onscreenTrackballGroupIDForTrackball(
    Index trackball) const {
    // Only the three trackballs are accepted; trackball k maps to on-screen group 17 + k.
    if (!holdsControl(trackballDataGroupID(), trackball)) {
        return std::nullopt;
    }
    return kFirstTrackballGroup + trackball;
}

Index Tessel_Constant_Server::trackballDataGroupID() const {
    return GroupIndex(G::Trackballs);
}

bool Tessel_Constant_Server::onscreenGroupContainsChannelControls(Index onscreenGroup) const {
    // The channel groups are on-screen groups 23 to 28 (mutes to faders) and 39 (the KDW(2) LCD
    // buttons).
    return (onscreenGroup >= 23 && onscreenGroup <= 28) || onscreenGroup == 39;
}

Index Tessel_Constant_Server::lcdDisplayGroupID() const {
    return GroupIndex(DisplayGroup::MainLCD);
}

Index Tessel_Constant_Server::tcDisplayGroupID() const {
    return GroupIndex(DisplayGroup::Timecode);
}

Index Tessel_Constant_Server::idForLCDDisplay(Index display, Index line) const {
    if (display < 0 || display > 2 || line < 0 || line > 1) {
        return 0;
    }
    return line + 2 * display;
}

// The timecode group holds a single display, so its id is always 0.
Index Tessel_Constant_Server::idForTimecodeDisplay(Index) const {
    return 0;
}

// The display comes first and the group second. Main LCD displays 0 and 1 are 40 wide and 2 to 5
// are 24 wide. The 24-channel LCD buttons fall to the default of 0.
Index Tessel_Constant_Server::widthOfDisplay(Index display, Index displayGroup) const {
    if (!holdsDisplay(displayGroup, display)) {
        return 0;
    }
    switch (static_cast<DisplayGroup>(displayGroup)) {
        case DisplayGroup::MainLCD:
            return display < 2 ? 40 : 24;
        case DisplayGroup::Timecode:
            return 8;
        case DisplayGroup::KDWLCDButtons:
            return 7;
        case DisplayGroup::KyLines:
            return 40;
        default:
            return 0;
    }
}

const SourceControlGroup& Tessel_Constant_Server::sourceControlGroupFromGroup(Index displayGroup,
                                                                              Index display) const {
    const auto* record = recordAt(kSourceControlGroups, displayGroup, display);
    // Outside the table's bounds, a reference to the static empty record is returned instead.
    return record != nullptr ? *record : kNoSource;
}

const EmulatedDisplayInfo& Tessel_Constant_Server::emulatedDisplayInfoFromGroup(
    Index displayGroup, Index display) const {
    const auto* record = recordAt(kEmulatedDisplays, displayGroup, display);
    // Outside the table's bounds, a reference to the static default record is returned instead.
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
    // The counts are 6 main LCD lines, 1 timecode, 8 KDW labels, 2 lines of the 24-channel unit
    // and 240 of its LCD buttons.
    return kDisplaysPerGroup[static_cast<std::size_t>(displayGroup)];
}

std::optional<std::string_view> Tessel_Constant_Server::groupIconNameForGroup(
    Index dataGroup) const {
    const auto* info = dataGroupInfo(dataGroup);
    // The view points into the constant table; nullopt outside the known groups.
    return info != nullptr ? std::optional(info->icon) : std::nullopt;
}

std::optional<std::string_view> Tessel_Constant_Server::dataModelGroupNameForGroup(
    Index dataGroup) const {
    const auto* info = dataGroupInfo(dataGroup);
    return info != nullptr ? std::optional(info->name) : std::nullopt;
}

Index Tessel_Constant_Server::peripheralCount() const {
    // The product reports no peripherals, so the nib lookup below always yields nullopt.
    return 0;
}

std::optional<std::string_view> Tessel_Constant_Server::nibNameForPeripheralAtIndex(Index) const {
    return std::nullopt;
}

}  // namespace vnl::app
