// The generic layout service: the name tables shared by the editors and the
// action descriptions, the shared instance, and the complaints of a layout
// query that no product answers.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/model/VNL_Constant_Server.h"
#include "platform/log/Log.h"

namespace vnl::app {
namespace {

using Index = VNL_Constant_Server::Index;

// Each test gets a fresh server. Constructing it also makes it the shared default.
class ConstantServerTest : public ::testing::Test {
  protected:
    VNL_Constant_Server server;
};

// Special modes 0 to 10 have names; 11 and -1 give no answer.
TEST_F(ConstantServerTest, NamesSpecialModesZeroToTen) {
    const std::vector<std::string_view> names{
        "Undefined",
        "Developer Mode",
        "Trackball Sensitivity",
        "Reserved",
        "Layer 1 Selector",
        "Layer 2 Selector",
        "Layer 3 Selector",
        "Layer 4 Selector",
        "Raw Ethernet",
        "Show/Hide Button Labels",
        "Select Layers with Knob",
    };
    // Index is signed, so the loop compares it against the size cast to Index.
    for (Index mode = 0; mode < static_cast<Index>(names.size()); ++mode) {
        EXPECT_EQ(server.specialModeDescriptor(mode), names[static_cast<std::size_t>(mode)]);
    }
    EXPECT_EQ(server.specialModeDescriptor(11), std::nullopt);
    EXPECT_EQ(server.specialModeDescriptor(-1), std::nullopt);
}

// Only modes 1 to 4 have distinct names. Every other value, including 0, 5 and -1, falls back to
// "Native MIDI" rather than to no answer.
TEST_F(ConstantServerTest, NamesMidiModes) {
    EXPECT_EQ(server.midiModeDescriptor(1), "Native MIDI");
    EXPECT_EQ(server.midiModeDescriptor(2), "Custom MIDI");
    EXPECT_EQ(server.midiModeDescriptor(3), "Horizontal");
    EXPECT_EQ(server.midiModeDescriptor(4), "Vertical");
    EXPECT_EQ(server.midiModeDescriptor(0), "Native MIDI");
    EXPECT_EQ(server.midiModeDescriptor(5), "Native MIDI");
    EXPECT_EQ(server.midiModeDescriptor(-1), "Native MIDI");
}

// The texts are format strings with %.0f and %@ placeholders for coordinates and a window name.
TEST_F(ConstantServerTest, DescribesMousePositionsWithTypeZeroForUnknownTypes) {
    EXPECT_EQ(server.captureModeFormatString(0),
              "The mouse pointer will not be repositioned before clicking.");
    EXPECT_EQ(server.captureModeFormatString(3),
              "Move mouse pointer to %.0f from top, %.0f%% of width of window \"%@\" before "
              "clicking");
    EXPECT_EQ(server.captureModeFormatString(5),
              "Move mouse pointer to %.0f, %.0f from bottom right of window \"%@\" before "
              "clicking");
    EXPECT_EQ(server.captureModeFormatString(7),
              "Move mouse pointer to %.0f, %.0f from top left of %@ before clicking");
    // Type 0's short form is only the name placeholder.
    EXPECT_EQ(server.captureModeShortFormatString(0), "%@");
    EXPECT_EQ(server.captureModeShortFormatString(1), "%@ at %.0f, %.0f from top left of \"%@\"");
    EXPECT_EQ(server.captureModeShortFormatString(6),
              "%@ at %.0f from bottom, %.0f%% of width of \"%@\"");
    EXPECT_EQ(server.captureModeShortFormatString(7), "%@ at %.0f, %.0f from top left of \"%@\"");
    // Types 8, 9 and -1 fall back to type 0's long text and to "%@".
    for (Index outside : {Index{8}, Index{9}, Index{-1}}) {
        EXPECT_EQ(server.captureModeFormatString(outside), server.captureModeFormatString(0));
        EXPECT_EQ(server.captureModeShortFormatString(outside), "%@");
    }
}

// Operation 0 is present as an empty name.
TEST_F(ConstantServerTest, NamesMouseOperationsButNotTen) {
    const std::vector<std::string_view> names{
        "",
        "Click",
        "Horizontal Move",
        "Vertical Move",
        "Horizontal Drag",
        "Vertical Drag",
        "Horizontal Scroll Wheel",
        "Vertical Scroll Wheel",
        "360 Move",
        "360 Drag",
    };
    for (Index op = 0; op < static_cast<Index>(names.size()); ++op) {
        EXPECT_EQ(server.mouseActionString(op), names[static_cast<std::size_t>(op)]);
    }
    // 10 is the only index with no answer. 11 and -1 give an empty string, which differs from
    // nullopt.
    EXPECT_EQ(server.mouseActionString(10), std::nullopt);
    EXPECT_EQ(server.mouseActionString(11), "");
    EXPECT_EQ(server.mouseActionString(-1), "");
}

TEST_F(ConstantServerTest, NamesEmulatedButtonGroupsAndTheirControls) {
    // Expected name for one control of one emulated button group; nullopt means the address has no
    // name.
    struct Row {
        Index group, control;
        std::optional<std::string_view> name;
    };
    // Each group answers up to its last control and gives nullopt one past it. For example, group
    // 13 has controls 0 and 1 only, group 21 has 0 and 1, and groups 20, 22 and -1 have no control
    // 0.
    const std::vector<Row> rows{
        {0, 0, "rewind"},
        {0, 4, "record"},
        {0, 5, std::nullopt},
        {1, 0, std::nullopt},
        {2, 1, "down"},
        {2, 3, "right"},
        {3, 2, "channel left"},
        {4, 2, "pan/surround"},
        {4, 5, "instrument"},
        {5, 3, "enter"},
        {9, 0, "global view on/off"},
        {9, 8, "user"},
        {9, 9, std::nullopt},
        {11, 3, "command"},
        {12, 0, "read/off"},
        {12, 4, "latch"},
        {13, 1, "b"},
        {13, 2, std::nullopt},
        {14, 0, "marker"},
        {14, 8, "scrub"},
        {20, 0, std::nullopt},
        {21, 0, "scrub"},
        {21, 1, "shuttle"},
        {21, 2, std::nullopt},
        {22, 0, std::nullopt},
        {-1, 0, std::nullopt},
        {0, -1, std::nullopt},
    };
    for (const auto& row : rows) {
        // Labels any failure with the group and control being checked.
        SCOPED_TRACE(::testing::Message() << "emulated " << row.group << "/" << row.control);
        EXPECT_EQ(server.buttonEmulationControlName(row.group, row.control), row.name);
    }

    // Twenty-two group names for indices 0 to 21. The checks after the loop show that 22 and -1
    // have none.
    const std::vector<std::string_view> groups{
        "transport",  "fkey",        "cursor",        "bank_change",  "assignment", "utilities",
        "group",      "smpte/beats", "flip",          "global view",  "name/value", "modifiers",
        "automation", "user switch", "miscellaneous", "record/ready", "solo",       "mute",
        "select",     "pot switch",  "touch sensor",  "wheel mode",
    };
    for (Index group = 0; group < static_cast<Index>(groups.size()); ++group) {
        EXPECT_EQ(server.buttonEmulationGroupName(group), groups[static_cast<std::size_t>(group)]);
    }
    EXPECT_EQ(server.buttonEmulationGroupName(22), std::nullopt);
    EXPECT_EQ(server.buttonEmulationGroupName(-1), std::nullopt);
}

// Only groups 0 to 2 are named.
TEST_F(ConstantServerTest, NamesEmulatedEncoderGroups) {
    EXPECT_EQ(server.encoderEmulationGroupName(0), "pot");
    EXPECT_EQ(server.encoderEmulationGroupName(1), "fader");
    EXPECT_EQ(server.encoderEmulationGroupName(2), "display scroll");
    EXPECT_EQ(server.encoderEmulationGroupName(3), std::nullopt);
    EXPECT_EQ(server.encoderEmulationGroupName(-1), std::nullopt);
}

// The latest instance built becomes the default. Destroying it clears the default to nullptr
// rather than restoring an older one, and destroying an older one leaves the newer default in
// place.
TEST(ConstantServerSharing, TheLatestLivingInstanceIsShared) {
    // No fixture is used, so this expects no other server to be alive when the test starts.
    EXPECT_EQ(VNL_Constant_Server::defaultConstantServer(), nullptr);
    auto first = std::make_unique<VNL_Constant_Server>();
    EXPECT_EQ(VNL_Constant_Server::defaultConstantServer(), first.get());
    {
        VNL_Constant_Server second;
        EXPECT_EQ(VNL_Constant_Server::defaultConstantServer(), &second);
    }
    // A destroyed instance is never handed out.
    EXPECT_EQ(VNL_Constant_Server::defaultConstantServer(), nullptr);
    auto third = std::make_unique<VNL_Constant_Server>();
    // first is not the current default, so its destruction leaves third in place.
    first.reset();
    EXPECT_EQ(VNL_Constant_Server::defaultConstantServer(), third.get());
}

TEST_F(ConstantServerTest, UnansweredLayoutQueriesComplainAndFail) {
    // Expected log text and a check that is true when the query failed, by giving nullopt, 0 or a
    // default-constructed record.
    struct Row {
        std::string_view complaint;
        std::function<bool()> failed;
    };
    // The queries are called through a const reference, so they must be answerable on a const
    // server.
    const VNL_Constant_Server& s = server;
    // Some complaints are shared: both display-ID queries log the idForDisplay text, and both
    // encoder-group queries log the encoderGroupFromGroup text.
    const std::vector<Row> rows{
        {"override onscreenGroup andControl toDataGroupIndex andControlIndex!!!",
         [&] { return !s.onscreenGroupToDataGroup(0, 0); }},
        {"override modelDataGroupID andControlIndex toOnscreenGroup andControl!!!",
         [&] { return !s.modelDataGroupIDToOnscreenGroup(0, 0); }},
        {"VNL_Constant_Server subclasses MUST override onscreenDisplayGroup if control surface "
         "has a display!",
         [&] { return !s.onscreenDisplayGroupToDataDisplayGroup(0, 0); }},
        {"VNL_Constant_Server subclasses MUST override modelDataDisplayGroupID if control "
         "surface has a display!",
         [&] { return !s.modelDataDisplayGroupIDToOnscreenDisplayGroup(0, 0); }},
        {"override onscreenTrackballGroupIDForTrackball!!!",
         [&] { return !s.onscreenTrackballGroupIDForTrackball(0); }},
        {"override trackballDataGroupID!!!", [&] { return s.trackballDataGroupID() == 0; }},
        {"override onscreenGroupContainsChannelControls!!!",
         [&] { return !s.onscreenGroupContainsChannelControls(23); }},
        {"override lcdDisplayGroupID!!!", [&] { return s.lcdDisplayGroupID() == 0; }},
        {"override tcDisplayGroupID!!!", [&] { return s.tcDisplayGroupID() == 0; }},
        {"override idForDisplay:line:!!!", [&] { return s.idForLCDDisplay(1, 1) == 0; }},
        {"override idForDisplay:line:!!!", [&] { return s.idForTimecodeDisplay(0) == 0; }},
        {"override encoderGroupFromGroup andDisplay!!!",
         [&] { return s.sourceControlGroupFromGroup(0, 0) == SourceControlGroup{}; }},
        {"override encoderGroupFromGroup andDisplay!!!",
         [&] { return s.emulatedDisplayInfoFromGroup(0, 0) == EmulatedDisplayInfo{}; }},
        {"override sourceButtonGroupFromGroup andDisplay!!!",
         [&] { return !s.sourceButtonGroupFromGroup(0, 0); }},
        {"VNL_Constant_Server subclasses MUST override numberOfControlsInGroup!",
         [&] { return s.numberOfControlsInGroup(0) == 0; }},
        {"VNL_Constant_Server subclasses MUST override numberOfDisplaysInGroup!",
         [&] { return s.numberOfDisplaysInGroup(0) == 0; }},
        {"override groupIconNameForGroup!!!", [&] { return !s.groupIconNameForGroup(0); }},
        {"override dataModelGroupNameForGroup!!!",
         [&] { return !s.dataModelGroupNameForGroup(0); }},
        {"override peripheralCount!!!", [&] { return s.peripheralCount() == 0; }},
        {"override nibNameForPeripheralAtIndex!!!",
         [&] { return !s.nibNameForPeripheralAtIndex(0); }},
        {"override lcdButtonOnImageNameAtIndex!!!",
         [&] { return !s.lcdButtonOnImageNameAtIndex(0); }},
        {"override lcdButtonOffImageNameAtIndex!!!",
         [&] { return !s.lcdButtonOffImageNameAtIndex(0); }},
        {"override lcdButtonSelectedOnImageNameAtIndex!!!",
         [&] { return !s.lcdButtonSelectedOnImageNameAtIndex(0); }},
        {"override lcdButtonSelectedOffImageNameAtIndex!!!",
         [&] { return !s.lcdButtonSelectedOffImageNameAtIndex(0); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.complaint));
        // A new capture for each row stops an earlier row's complaint from satisfying a later one.
        vnl::log::Capture capture;
        EXPECT_TRUE(row.failed());
        // On failure the whole captured log is printed.
        EXPECT_TRUE(capture.contains(row.complaint)) << capture.all();
    }
}

// Layer count 4 and display width 0 come from the base class itself and must log nothing.
TEST_F(ConstantServerTest, GenericAnswersNeedNoProduct) {
    vnl::log::Capture capture;
    EXPECT_EQ(server.numLayers(), 4);
    EXPECT_EQ(server.widthOfDisplay(0, 0), 0);
    EXPECT_EQ(capture.all(), "");
}

}  // namespace
}  // namespace vnl::app
