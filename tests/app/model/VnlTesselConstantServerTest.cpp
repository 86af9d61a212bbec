// The Tessel layout: on-screen <-> data addresses of controls and displays,
// group sizes, names and icons, display geometry, and refusal of addresses the
// hardware does not have.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string_view>
#include <vector>

#include "VNLCommon/ControlGroups.h"
#include "app/model/Tessel_Constant_Server.h"

namespace vnl::app {

// Readable failure messages for the address records.
void PrintTo(const OnscreenAddress& a, std::ostream* os) {
    *os << "on-screen " << a.group << "/" << a.control;
}
// gtest finds these PrintTo overloads in the types' namespace and uses them in failure messages.
void PrintTo(const DataAddress& a, std::ostream* os) {
    *os << "data " << a.group << "/" << a.index;
}
// Fields are printed in the order group, firstControl, count, width, the same order used by the
// brace initialisers below.
void PrintTo(const SourceControlGroup& r, std::ostream* os) {
    *os << "{" << r.group << ", " << r.firstControl << ", " << r.count << ", " << r.width << "}";
}
// Fields are printed as encoder count, then width.
void PrintTo(const EmulatedDisplayInfo& r, std::ostream* os) {
    *os << "{" << r.encoderCount << ", " << r.width << "}";
}

namespace {

using Index = VNL_Constant_Server::Index;

// The fixture's server is also the shared default, which ProductInstanceIsTheSharedOne checks.
class TesselConstantServerTest : public ::testing::Test {
  protected:
    Tessel_Constant_Server server;
};

// One on-screen address with its data address. The display tests reuse it with control and index
// meaning display number.
struct AddressPair {
    OnscreenAddress onscreen;
    DataAddress data;
};

// Every on-screen group at its first and last control, and the special cells.
const std::vector<AddressPair> kOnscreenToData{
    {{0, 0}, {0, 0}},     {{0, 4}, {0, 4}},  // M
    {{1, 0}, {1, 0}},     {{1, 4}, {1, 4}},  // transport
    {{2, 0}, {2, 0}},     {{2, 6}, {2, 6}},  // W 1, 7
    {{3, 1}, {2, 1}},     {{3, 5}, {2, 5}},  // W 2, 6
    {{4, 2}, {2, 2}},     {{4, 4}, {2, 4}},  // W 3 to 5
    {{5, 0}, {3, 0}},     {{5, 2}, {3, 2}},  // left encoders 1 to 3
    {{6, 3}, {3, 3}},     {{6, 5}, {3, 5}},  // left encoders 4 to 6
    {{7, 0}, {4, 0}},     {{7, 4}, {4, 4}},  // right encoders
    {{8, 0}, {5, 0}},     {{8, 3}, {5, 3}},       {{8, 7}, {5, 7}},
    {{8, 8}, {15, 0}},  // Shift
    {{9, 0}, {6, 0}},     {{9, 3}, {6, 3}},       {{10, 4}, {6, 4}},
    {{10, 7}, {6, 7}},    {{11, 0}, {7, 0}},      {{11, 3}, {7, 3}},
    {{11, 4}, {15, 1}},  // Assign/Utility
    {{12, 0}, {8, 0}},    {{12, 7}, {8, 7}},      {{13, 0}, {9, 0}},
    {{13, 1}, {10, 0}},  // R1, B1
    {{14, 3}, {10, 1}},   {{14, 2}, {9, 1}},      {{15, 0}, {9, 2}},
    {{15, 1}, {10, 2}},   {{16, 0}, {1, 4}},      {{16, 1}, {1, 5}},
    {{16, 2}, {1, 6}},  // jog, shuttle
    {{17, 1}, {11, 0}},   {{17, 2}, {12, 0}},     {{17, 0}, {12, 0}},
    {{18, 1}, {11, 1}},   {{18, 2}, {12, 1}},     {{19, 1}, {11, 2}},
    {{19, 2}, {12, 2}},   {{20, 0}, {13, 0}},     {{20, 11}, {13, 11}},
    {{21, 12}, {13, 12}}, {{21, 15}, {13, 15}},   {{22, 1}, {14, 0}},
    {{22, 5}, {14, 4}},  // Up ... Center
    {{23, 0}, {16, 0}},   {{23, 31}, {16, 31}},   {{24, 0}, {17, 0}},
    {{24, 31}, {17, 31}}, {{25, 0}, {18, 0}},     {{25, 31}, {18, 31}},
    {{26, 0}, {19, 0}},   {{26, 31}, {19, 31}},   {{27, 0}, {20, 0}},
    {{27, 31}, {20, 31}}, {{28, 0}, {21, 0}},     {{28, 31}, {21, 31}},
    {{29, 0}, {22, 0}},   {{29, 2}, {22, 2}},     {{30, 3}, {22, 3}},
    {{30, 5}, {22, 5}},   {{31, 0}, {0, 0}},      {{34, 2}, {0, 2}},
    {{38, 4}, {0, 4}},    {{39, 0}, {23, 0}},     {{39, 7}, {23, 7}},
    {{40, 0}, {24, 0}},   {{40, 239}, {24, 239}}, {{41, 0}, {25, 0}},
    {{41, 9}, {25, 9}},   {{42, 0}, {26, 0}},     {{42, 3}, {26, 3}},
    {{43, 4}, {26, 4}},   {{43, 7}, {26, 7}},     {{44, 0}, {27, 0}},
    {{44, 39}, {27, 39}}, {{45, 0}, {28, 0}},     {{45, 159}, {28, 159}},
    {{46, 0}, {29, 0}},   {{46, 7}, {29, 7}},     {{46, 8}, {29, 8}},
    {{46, 31}, {29, 31}}, {{47, 0}, {30, 0}},     {{47, 8}, {30, 8}},
    {{47, 31}, {30, 31}}, {{48, 0}, {5, 0}},      {{48, 7}, {5, 7}},
};

// The forward map is many-to-one. On-screen 17/0 and 17/2 both give data 12/0, groups 31 to 38
// land in data group 0, and group 48 lands in data group 5 like group 8.
TEST_F(TesselConstantServerTest, MapsOnscreenControlsToData) {
    for (const auto& [onscreen, data] : kOnscreenToData) {
        SCOPED_TRACE(::testing::Message()
                     << "on-screen " << onscreen.group << "/" << onscreen.control);
        const auto mapped = server.onscreenGroupToDataGroup(onscreen.group, onscreen.control);
        // ASSERT ends the whole test at the first address that did not map.
        ASSERT_TRUE(mapped.has_value());
        EXPECT_EQ(*mapped, data);
    }
}

// Every data group at its first and last index, and where a group changes its
// on-screen group.
const std::vector<AddressPair> kDataToOnscreen{
    {{0, 0}, {0, 0}},     {{0, 4}, {0, 4}},       {{1, 0}, {1, 0}},   {{1, 4}, {1, 4}},
    {{16, 1}, {1, 5}},    {{16, 2}, {1, 6}},      {{2, 0}, {2, 0}},   {{2, 6}, {2, 6}},
    {{3, 1}, {2, 1}},     {{3, 5}, {2, 5}},       {{4, 2}, {2, 2}},   {{4, 3}, {2, 3}},
    {{4, 4}, {2, 4}},     {{5, 0}, {3, 0}},       {{5, 2}, {3, 2}},   {{6, 3}, {3, 3}},
    {{6, 5}, {3, 5}},     {{7, 0}, {4, 0}},       {{7, 4}, {4, 4}},   {{8, 0}, {5, 0}},
    {{8, 7}, {5, 7}},     {{9, 0}, {6, 0}},       {{9, 3}, {6, 3}},   {{10, 4}, {6, 4}},
    {{10, 7}, {6, 7}},    {{11, 0}, {7, 0}},      {{11, 3}, {7, 3}},  {{12, 0}, {8, 0}},
    {{12, 7}, {8, 7}},    {{13, 0}, {9, 0}},      {{15, 0}, {9, 2}},  {{13, 1}, {10, 0}},
    {{14, 1}, {10, 1}},   {{15, 1}, {10, 2}},     {{17, 1}, {11, 0}}, {{19, 1}, {11, 2}},
    {{17, 2}, {12, 0}},   {{19, 2}, {12, 2}},     {{20, 0}, {13, 0}}, {{20, 11}, {13, 11}},
    {{21, 12}, {13, 12}}, {{21, 15}, {13, 15}},   {{22, 1}, {14, 0}}, {{22, 5}, {14, 4}},
    {{8, 8}, {15, 0}},    {{11, 4}, {15, 1}},     {{23, 0}, {16, 0}}, {{23, 31}, {16, 31}},
    {{28, 0}, {21, 0}},   {{28, 31}, {21, 31}},   {{29, 0}, {22, 0}}, {{29, 2}, {22, 2}},
    {{30, 3}, {22, 3}},   {{30, 5}, {22, 5}},     {{39, 0}, {23, 0}}, {{39, 7}, {23, 7}},
    {{40, 0}, {24, 0}},   {{40, 239}, {24, 239}}, {{41, 0}, {25, 0}}, {{41, 9}, {25, 9}},
    {{42, 0}, {26, 0}},   {{42, 3}, {26, 3}},     {{43, 4}, {26, 4}}, {{43, 7}, {26, 7}},
    {{44, 0}, {27, 0}},   {{44, 39}, {27, 39}},   {{45, 0}, {28, 0}}, {{45, 159}, {28, 159}},
    {{46, 0}, {29, 0}},   {{46, 31}, {29, 31}},   {{47, 0}, {30, 0}}, {{47, 31}, {30, 31}},
};

// Where several on-screen cells share a data address, the reverse picks one. Data 0/x returns to
// group 0, 12/0 to 17/2 and 5/x to group 8. Data groups 2 and 9 are split across several on-screen
// groups, for example 9/1 to 14/2.
TEST_F(TesselConstantServerTest, MapsDataControlsToOnscreen) {
    for (const auto& [onscreen, data] : kDataToOnscreen) {
        SCOPED_TRACE(::testing::Message() << "data " << data.group << "/" << data.index);
        const auto mapped = server.modelDataGroupIDToOnscreenGroup(data.group, data.index);
        ASSERT_TRUE(mapped.has_value());
        EXPECT_EQ(*mapped, onscreen);
    }
}

// Data to screen and back must be the identity for every data group 0 to 30, even though screen to
// data is not one-to-one.
TEST_F(TesselConstantServerTest, EveryDataControlRoundTripsThroughTheScreen) {
    for (Index group = 0; group <= 30; ++group) {
        // The upper bound comes from the server itself, so a wrong group size would shrink or
        // widen what is checked.
        for (Index index = 0; index < server.numberOfControlsInGroup(group); ++index) {
            SCOPED_TRACE(::testing::Message() << "data " << group << "/" << index);
            const auto onscreen = server.modelDataGroupIDToOnscreenGroup(group, index);
            ASSERT_TRUE(onscreen.has_value());
            const auto back = server.onscreenGroupToDataGroup(onscreen->group, onscreen->control);
            ASSERT_TRUE(back.has_value());
            EXPECT_EQ(*back, (DataAddress{group, index}));
        }
    }
}

// Refused are groups out of range (-1, 49, 1000), negative controls, one past each group's last
// control (0/5, 1/7, 8/9, 48/8), and 22/0, because group 22 starts at control 1.
TEST_F(TesselConstantServerTest, RefusesOnscreenAddressesWithoutAControl) {
    const std::vector<OnscreenAddress> refused{
        {-1, 0},  {49, 0},   {1000, 0}, {0, -1}, {0, 5},   {1, 7},    {8, 9},   {11, 5},  {12, 8},
        {13, -1}, {16, 3},   {20, 16},  {22, 0}, {22, 6},  {23, 32},  {28, 32}, {29, 6},  {38, 5},
        {39, 8},  {40, 240}, {41, 10},  {43, 8}, {44, 40}, {45, 160}, {46, 32}, {47, 32}, {48, 8},
    };
    for (const auto& address : refused) {
        SCOPED_TRACE(::testing::Message()
                     << "on-screen " << address.group << "/" << address.control);
        EXPECT_EQ(server.onscreenGroupToDataGroup(address.group, address.control), std::nullopt);
    }
}

// Refused are data group 31, negative values, and one past each group's end, for example 9/3, 15/2
// and 24/240.
TEST_F(TesselConstantServerTest, RefusesDataAddressesWithoutAControl) {
    const std::vector<DataAddress> refused{
        {-1, 0}, {31, 0}, {0, -1}, {0, 5},   {1, 7},    {9, 3},    {10, 3},  {11, 3},
        {12, 3}, {14, 5}, {15, 2}, {16, 32}, {24, 240}, {28, 160}, {29, 32}, {30, 32},
    };
    for (const auto& address : refused) {
        SCOPED_TRACE(::testing::Message() << "data " << address.group << "/" << address.index);
        EXPECT_EQ(server.modelDataGroupIDToOnscreenGroup(address.group, address.index),
                  std::nullopt);
    }
}

// Expected name and icon for one data group.
struct GroupRow {
    std::string_view name;
    std::string_view icon;
};

// The group sizes are checked against the driver's layer (tests/compat).
TEST_F(TesselConstantServerTest, DataGroupsHaveTheirNamesAndIcons) {
    // The rows are in data group order; names are compared exactly, whitespace included.
    const std::vector<GroupRow> groups{
        {"M", "tsl_btn"},
        {"Transport", "xport"},
        {"W", "tsl_btn"},
        {"Left Encoders", "encoder"},
        {"Right Encoders", "encoder"},
        {"F", "rect_btn"},
        {"Left Page", "rect_btn"},
        {"Bank", "rect_btn"},
        {"Right Page", "rect_btn"},
        {"R", "tsl_btn"},
        {"B", "tsl_btn"},
        {"Trackballs", "tball"},
        {"TrackballRings", "tb_ring"},
        {"Keypad", "keypad"},
        {"Cursor", "vstick"},
        {"Misc", "rect_btn"},
        {"Mutes", "rect_btn"},
        {"Solos", "rect_btn"},
        {"Aux", "rect_btn"},
        {"Select", "rect_btn"},
        {"Touch", "mini_fader_touch"},
        {"Faders", "minifdr"},
        {"Resets", "tessel_mini_reset"},
        {"KDW(2) LCD Buttons", "kdw_mini_lcd"},
        {"TesselKy LCD Buttons", "kdw_mini_lcd"},
        {"TesselKy Bank Buttons", "tessellightedsquare"},
        {"TesselKy F Buttons", "tessellightedsquare"},
        {"TesselKy Param Buttons ", "rect_btn"},
        {"TesselKy Action Buttons", "rect_btn"},
        {"KDW2 Encoders", "kestrelencoder"},
        {"KDW2 Encoder Switches", "mini_fader_touch"},
    };
    // Ties the table's length to the shared group count, so a new group cannot go unchecked.
    ASSERT_EQ(groups.size(), vnl::common::kControlGroupCount);
    for (Index group = 0; group < static_cast<Index>(groups.size()); ++group) {
        SCOPED_TRACE(::testing::Message() << "data group " << group);
        const auto& row = groups[static_cast<std::size_t>(group)];
        EXPECT_EQ(server.dataModelGroupNameForGroup(group), row.name);
        EXPECT_EQ(server.groupIconNameForGroup(group), row.icon);
    }
    // Outside groups have size 0 and neither a name nor an icon.
    for (Index outside : {Index{-1}, Index{31}, Index{200}}) {
        EXPECT_EQ(server.numberOfControlsInGroup(outside), 0);
        EXPECT_EQ(server.dataModelGroupNameForGroup(outside), std::nullopt);
        EXPECT_EQ(server.groupIconNameForGroup(outside), std::nullopt);
    }
}

// Display groups are 0 to 4; -1 and 5 have no displays.
TEST_F(TesselConstantServerTest, NoDisplayGroupsOutsideTheFive) {
    EXPECT_EQ(server.numberOfDisplaysInGroup(-1), 0);
    EXPECT_EQ(server.numberOfDisplaysInGroup(5), 0);
}

// On-screen display groups 0, 1 and 2 feed data group 0 two lines each, keeping the line number.
// Groups 7 to 10 all feed data group 4 with the index unchanged, as 7/53 to 4/53 shows.
TEST_F(TesselConstantServerTest, MapsOnscreenDisplaysToData) {
    const std::vector<AddressPair> pairs{
        {{0, 0}, {0, 0}},      {{0, 1}, {0, 1}}, {{1, 2}, {0, 2}},    {{1, 3}, {0, 3}},
        {{2, 4}, {0, 4}},      {{2, 5}, {0, 5}}, {{3, 0}, {1, 0}},    {{5, 0}, {2, 0}},
        {{5, 7}, {2, 7}},      {{6, 0}, {3, 0}}, {{6, 1}, {3, 1}},    {{7, 0}, {4, 0}},
        {{7, 5}, {4, 5}},      {{8, 6}, {4, 6}}, {{10, 23}, {4, 23}}, {{7, 53}, {4, 53}},
        {{10, 239}, {4, 239}},
    };
    for (const auto& [onscreen, data] : pairs) {
        SCOPED_TRACE(::testing::Message()
                     << "on-screen display " << onscreen.group << "/" << onscreen.control);
        const auto mapped =
            server.onscreenDisplayGroupToDataDisplayGroup(onscreen.group, onscreen.control);
        ASSERT_TRUE(mapped.has_value());
        EXPECT_EQ(*mapped, data);
    }
    // On-screen groups 4 and 11 have no displays, and each group refuses one past its last
    // display, for example 0/6 and 7/240.
    const std::vector<OnscreenAddress> refused{{-1, 0}, {4, 0}, {11, 0}, {26, 5}, {0, -1},
                                               {0, 6},  {3, 1}, {5, 8},  {6, 2},  {7, 240}};
    for (const auto& address : refused) {
        SCOPED_TRACE(::testing::Message()
                     << "on-screen display " << address.group << "/" << address.control);
        EXPECT_EQ(server.onscreenDisplayGroupToDataDisplayGroup(address.group, address.control),
                  std::nullopt);
    }
}

// Data group 4 indices 0 to 23 spread over on-screen groups 7 to 10. Higher indices return to
// those groups too: 24 gives 7/0, 53 gives 7/5, and 71 and 239 give 10/23, so this direction is
// not one-to-one.
TEST_F(TesselConstantServerTest, MapsDataDisplaysToOnscreen) {
    const std::vector<AddressPair> pairs{
        {{0, 0}, {0, 0}},  {{0, 1}, {0, 1}},  {{1, 2}, {0, 2}},    {{1, 3}, {0, 3}},
        {{2, 4}, {0, 4}},  {{2, 5}, {0, 5}},  {{3, 0}, {1, 0}},    {{5, 0}, {2, 0}},
        {{5, 7}, {2, 7}},  {{6, 0}, {3, 0}},  {{6, 1}, {3, 1}},    {{7, 0}, {4, 0}},
        {{7, 5}, {4, 5}},  {{8, 6}, {4, 6}},  {{9, 12}, {4, 12}},  {{10, 23}, {4, 23}},
        {{7, 0}, {4, 24}}, {{7, 5}, {4, 53}}, {{10, 23}, {4, 71}}, {{10, 23}, {4, 239}},
    };
    for (const auto& [onscreen, data] : pairs) {
        SCOPED_TRACE(::testing::Message() << "display " << data.group << "/" << data.index);
        const auto mapped =
            server.modelDataDisplayGroupIDToOnscreenDisplayGroup(data.group, data.index);
        ASSERT_TRUE(mapped.has_value());
        EXPECT_EQ(*mapped, onscreen);
    }
    // One past each group's last display is refused, as are data group 5 and negative indices.
    const std::vector<DataAddress> refused{{-1, 0}, {5, 0}, {0, 6},   {1, 1},
                                           {2, 8},  {3, 2}, {4, 240}, {4, -1}};
    for (const auto& address : refused) {
        SCOPED_TRACE(::testing::Message() << "display " << address.group << "/" << address.index);
        EXPECT_EQ(
            server.modelDataDisplayGroupIDToOnscreenDisplayGroup(address.group, address.index),
            std::nullopt);
    }
}

TEST_F(TesselConstantServerTest, DisplaysHaveTheirWidths) {
    struct Row {
        Index group, display, width;
    };
    const std::vector<Row> rows{
        {0, 0, 40}, {0, 1, 40}, {0, 2, 24}, {0, 5, 24}, {1, 0, 8},   {2, 0, 7},
        {2, 7, 7},  {3, 0, 40}, {3, 1, 40}, {4, 0, 0},  {4, 239, 0}, {0, 6, 0},
        {1, 1, 0},  {2, 8, 0},  {3, 2, 0},  {5, 0, 0},  {-1, 0, 0},  {0, -1, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << "display " << row.group << "/" << row.display);
        // widthOfDisplay takes the display before the group, the reverse of the row's order.
        EXPECT_EQ(server.widthOfDisplay(row.display, row.group), row.width);
    }
}

TEST_F(TesselConstantServerTest, LCDLinesTakeTheirNamesFromTheEncodersBelowThem) {
    const SourceControlGroup right{4, 0, 5, 40};
    const SourceControlGroup left{3, 0, 3, 24};
    const SourceControlGroup centre{3, 3, 3, 24};
    const SourceControlGroup none{};
    EXPECT_EQ(server.sourceControlGroupFromGroup(0, 0), right);
    EXPECT_EQ(server.sourceControlGroupFromGroup(0, 1), right);
    EXPECT_EQ(server.sourceControlGroupFromGroup(0, 2), left);
    EXPECT_EQ(server.sourceControlGroupFromGroup(0, 3), left);
    EXPECT_EQ(server.sourceControlGroupFromGroup(0, 4), centre);
    EXPECT_EQ(server.sourceControlGroupFromGroup(0, 5), centre);
    // Only group 0 has source encoders; every other group gets the empty record.
    EXPECT_EQ(server.sourceControlGroupFromGroup(1, 0), none);
    EXPECT_EQ(server.sourceControlGroupFromGroup(3, 1), none);
    EXPECT_EQ(server.sourceControlGroupFromGroup(4, 5), none);
    // Outside the table no other display's source is lent out.
    EXPECT_EQ(server.sourceControlGroupFromGroup(4, 6), none);
    EXPECT_EQ(server.sourceControlGroupFromGroup(5, 0), none);
    EXPECT_EQ(server.sourceControlGroupFromGroup(-1, 0), none);
    EXPECT_EQ(server.sourceControlGroupFromGroup(0, -1), none);
}

// Each record is an encoder count and a width. Display 1/0 is 8 wide with no encoders, and in
// groups 2 and 4 only display 0 answers, with {8, 8}.
TEST_F(TesselConstantServerTest, EmulatedDisplaysHaveTheirGeometry) {
    struct Row {
        Index group, display;
        EmulatedDisplayInfo info;
    };
    const std::vector<Row> rows{
        {0, 0, {5, 40}}, {0, 1, {5, 40}}, {0, 2, {3, 24}}, {0, 5, {3, 24}}, {1, 0, {0, 8}},
        {1, 1, {}},      {2, 0, {8, 8}},  {2, 1, {}},      {3, 0, {5, 40}}, {3, 1, {5, 40}},
        {3, 2, {}},      {4, 0, {8, 8}},  {4, 5, {}},      {4, 6, {}},      {2, 7, {}},
        {5, 0, {}},      {-1, 0, {}},     {0, 6, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << "display " << row.group << "/" << row.display);
        EXPECT_EQ(server.emulatedDisplayInfoFromGroup(row.group, row.display), row.info);
    }
}

// Trackballs 0 to 2 sit in on-screen groups 17 to 19, matching the forward table. Group 0 holds
// the LCD and group 1 the timecode, and this product has no peripherals.
TEST_F(TesselConstantServerTest, AnswersTheFixedLayoutQueries) {
    EXPECT_EQ(server.numLayers(), 4);
    EXPECT_EQ(server.trackballDataGroupID(), 11);
    EXPECT_EQ(server.onscreenTrackballGroupIDForTrackball(0), 17);
    EXPECT_EQ(server.onscreenTrackballGroupIDForTrackball(2), 19);
    EXPECT_EQ(server.onscreenTrackballGroupIDForTrackball(3), std::nullopt);
    EXPECT_EQ(server.onscreenTrackballGroupIDForTrackball(-1), std::nullopt);
    EXPECT_EQ(server.lcdDisplayGroupID(), 0);
    EXPECT_EQ(server.tcDisplayGroupID(), 1);
    EXPECT_EQ(server.idForTimecodeDisplay(0), 0);
    EXPECT_EQ(server.peripheralCount(), 0);
    EXPECT_EQ(server.nibNameForPeripheralAtIndex(0), std::nullopt);
}

// Only on-screen groups 23 to 28 and 39 hold channel controls; -1 and 49 are checked as outside
// values.
TEST_F(TesselConstantServerTest, OnlyExpansionChannelGroupsHoldChannelControls) {
    for (Index group = -1; group <= 49; ++group) {
        const bool channels = (group >= 23 && group <= 28) || group == 39;
        EXPECT_EQ(server.onscreenGroupContainsChannelControls(group), channels) << group;
    }
}

// The ID is display times two plus line, so (2, 1) gives 5. Every refused input also returns 0,
// which cannot be told apart from (0, 0).
TEST_F(TesselConstantServerTest, NumbersLCDLinesRightLeftCentre) {
    EXPECT_EQ(server.idForLCDDisplay(0, 0), 0);
    EXPECT_EQ(server.idForLCDDisplay(0, 1), 1);
    EXPECT_EQ(server.idForLCDDisplay(1, 0), 2);
    EXPECT_EQ(server.idForLCDDisplay(2, 1), 5);
    EXPECT_EQ(server.idForLCDDisplay(3, 0), 0);
    EXPECT_EQ(server.idForLCDDisplay(-1, 1), 0);
    // A third line would name the next display's first line.
    EXPECT_EQ(server.idForLCDDisplay(0, 2), 0);
    EXPECT_EQ(server.idForLCDDisplay(1, -1), 0);
}

// Constructing the fixture made this instance the default, so the base class accessor returns it.
TEST_F(TesselConstantServerTest, ProductInstanceIsTheSharedOne) {
    EXPECT_EQ(VNL_Constant_Server::defaultConstantServer(), &server);
}

}  // namespace
}  // namespace vnl::app
