/*
 * Exercises Tessel_DriverLayer, whose static init tables give each default layer 31 control groups
 * and 5 display groups. A stored layer dictionary is read over those tables: short groups are
 * completed, long or malformed ones are trimmed or rebuilt, and each problem is logged.
 * NotingControls replaces the bench's control creator so a test can see which controls a group
 * refresh activates, showing that banked groups refresh only the bank in view. The last tests
 * cover TesselKy button groups, read from lists of member numbers, where pressing one latched
 * member releases the member selected before.
 */
#include "VNL_MIDI_Drivers/model/keysets/Tessel_DriverLayer.h"

#include <set>
#include <string>
#include <utility>

#include "VNLCommon/VNL_KeyStrings.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverButtonControl.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_Driver_MultiColorButtonControl.h"
#include "VNL_MIDI_Drivers/model/displays/Tessel_Driver_LCDButtonDisplayControl.h"
#include "VNL_MIDI_Drivers/model/keysets/Tessel_DriverKeyset.h"
#include "platform/log/Log.h"
#include "tests/VNL_MIDI_Drivers/ModelArchive.h"
#include "tests/VNL_MIDI_Drivers/ModelTestBench.h"

namespace {

namespace keys = vnl::common;
namespace archive = vnl::driver_tests::archive;
using vnl::plist::Array;
using vnl::plist::Dict;

using Address = std::pair<std::uint32_t, std::uint32_t>;

// Controls and displays that note their activation, made by a factory that
// otherwise places the product's classes.
template <typename Base>
class Noting : public Base {
  public:
    // Forwards the other arguments to Base and keeps only a reference to the set, so the
    // NotingControls that owns the set must outlive the control.
    template <typename... Args>
    Noting(std::set<Address>& log, Args&&... args) : Base(std::forward<Args>(args)...), log_(log) {}
    // Records the (group, index) pair before the normal activation, so the set holds each
    // activated control once however often it is refreshed.
    void Activate() override {
        log_.insert({this->GroupIndex(), this->ControlIndex()});
        Base::Activate();
    }

  private:
    std::set<Address>& log_;
};

// Wraps buttons, multicolour buttons and LCD-button displays in Noting and leaves every other type
// to the standard factory; controls and displays share one set, so a test clears it between a
// control refresh and a display refresh.
class NotingControls : public Tessel_DriverStandardControls {
  public:
    std::unique_ptr<VNL_DriverControl> CreateControlFromType(std::uint32_t type,
                                                             const ControlName& name,
                                                             const ControlPlace& place) override {
        if (type == VNL_DriverControl::kMultiColorButton) {
            return std::make_unique<Noting<VNL_Driver_MultiColorButtonControl>>(activated, type,
                                                                                name, place);
        }
        if (type == VNL_DriverControl::kButton) {
            return std::make_unique<Noting<VNL_DriverButtonControl>>(activated, type, name, place);
        }
        return Tessel_DriverStandardControls::CreateControlFromType(type, name, place);
    }
    std::unique_ptr<VNL_DriverDisplayControl> CreateDisplayFromType(
        std::uint32_t type, const ControlName& name, const ControlPlace& place) override {
        if (type == VNL_DriverControl::kLCDButtonDisplay) {
            return std::make_unique<Noting<Tessel_Driver_LCDButtonDisplayControl>>(activated, type,
                                                                                   name, place);
        }
        return Tessel_DriverStandardControls::CreateDisplayFromType(type, name, place);
    }

    // Shared by every Noting object this factory makes.
    std::set<Address> activated;
};

// Builds count consecutive addresses in one group; Range(24, 72, 24) gives (24, 72) to (24, 95).
std::set<Address> Range(std::uint32_t group, std::uint32_t first, std::uint32_t count) {
    std::set<Address> range;
    for (std::uint32_t i = first; i < first + count; ++i) {
        range.insert({group, i});
    }
    return range;
}

using Tessel_DriverLayerTest = vnl::driver_tests::ModelBench;

// The groups as the unit's layout gives them: kind, responds to MIDI, first and
// last name. Their sizes are checked against the configuration application's
// layout (tests/compat), not written out a second time here.
struct GroupRow {
    // Expected ControlType of the group's members.
    std::uint32_t kind;
    // Expected RespondsToMIDI of the group's members.
    bool midi;
    const char* first;
    const char* last;
};

const GroupRow kControlGroups[31] = {
    {0, true, "M1", "M5"},
    {0, true, "Rewind", "Shuttle"},
    {0, false, "W1", "W7"},
    {1, false, "Left Encoder 1", "Left Encoder 6"},
    {1, false, "Right Encoder 1", "Right Encoder 6"},
    {0, true, "F1", "F8"},
    {0, true, "Left Page 1", "Left Page 8"},
    {0, true, "Bank 1", "Bank 4"},
    {0, true, "Right Page 1", "Right Page 8"},
    {0, true, "R1", "R3"},
    {0, true, "B1", "B3"},
    {2, true, "Trackball 1", "Trackball 3"},
    {1, true, "Trackball Ring 1", "Trackball Ring 3"},
    {0, false, "0", "Last"},
    {0, false, "Up", "Center"},
    {0, true, "Shift", "Assign/Utility"},
    {0, true, "Mute 1", "Mute 32"},
    {0, true, "Solo 1", "Solo 32"},
    {0, true, "Aux 1", "Aux 32"},
    {0, true, "Select 1", "Select 32"},
    {0, false, "Fader Touch 1", "Fader Touch 32"},
    {7, true, "Fader 1", "Fader 32"},
    {0, false, "Encoder Reset 1", "Encoder Reset 6"},
    {9, true, "Select 1", "Select 16"},
    {9, true, "TesselKy LCD Button 1 - Bank 1", "TesselKy LCD Button 24 - Bank 10"},
    {0, true, "TesselKy Bank 1", "TesselKy Bank 10"},
    {0, true, "TesselKy F1", "TesselKy F8"},
    {0, false, "TesselKy Parameter 1 (F1)", "TesselKy Parameter 5 (F8)"},
    {0, false, "TesselKy Left Arrow  F1-P1", "TesselKy Enter  F8-P5"},
    {1, false, "KDW2 Encoder 1", "KDW2 Encoder 32"},
    {0, false, "KDW2 Encoder Switch 1", "KDW2 Encoder Switch 32"},
};

// Indexed by display group; group 0 runs from a right to a center display, though its entry [0][2]
// is a left one.
const GroupRow kDisplayGroups[5] = {
    {5, true, "Right Display Line 1", "Center Display Line 2"},
    {6, true, "Timecode Display", "Timecode Display"},
    {10, true, "KDW Button Display 1", "KDW Button Display 8"},
    {11, true, "TesselKy Line 1", "TesselKy Line 2"},
    {10, true, "TesselKy Button Display 1 - Bank 1", "TesselKy Button Display 24 - Bank 10"},
};

TEST_F(Tessel_DriverLayerTest, DefaultLayerHoldsTheUnitsGroupsAsTheLayoutGivesThem) {
    // Built with no keyset and no stored dictionary, so every control and display comes from the
    // init tables.
    Tessel_DriverLayer layer(owner(), nullptr, 2);
    EXPECT_EQ(layer.LayerIndex(), 2u);
    ASSERT_EQ(layer.GroupCount(), 31u);
    ASSERT_EQ(layer.DisplayGroupCount(), 5u);
    for (std::uint32_t g = 0; g < 31; ++g) {
        SCOPED_TRACE("control group " + std::to_string(g));
        const GroupRow& row = kControlGroups[g];
        const std::uint32_t count = layer.ControlCountInGroup(g);
        ASSERT_GT(count, 0u);
        EXPECT_EQ(layer.ControlAt(g, 0)->Name(), row.first);
        EXPECT_EQ(layer.ControlAt(g, count - 1)->Name(), row.last);
        for (std::uint32_t i = 0; i < count; ++i) {
            const VNL_DriverControl* control = layer.ControlAt(g, i);
            ASSERT_NE(control, nullptr);
            // Group 1 members 5 and 6, Jog and Shuttle, have other kinds and no MIDI, and are
            // checked by row in the next test.
            if (g != 1 || i < 5) {
                EXPECT_EQ(control->ControlType(), row.kind);
                EXPECT_EQ(control->RespondsToMIDI(), row.midi);
            }
            EXPECT_EQ(control->ControlIndex(), i);
            EXPECT_EQ(control->Action(), nullptr);
        }
    }
    for (std::uint32_t g = 0; g < 5; ++g) {
        SCOPED_TRACE("display group " + std::to_string(g));
        const GroupRow& row = kDisplayGroups[g];
        const std::uint32_t count = layer.DisplayCountInGroup(g);
        ASSERT_GT(count, 0u);
        EXPECT_EQ(layer.DisplayAt(g, 0)->Name(), row.first);
        EXPECT_EQ(layer.DisplayAt(g, count - 1)->Name(), row.last);
        // Only the first display of each group has its kind checked.
        EXPECT_EQ(layer.DisplayAt(g, 0)->ControlType(), row.kind);
    }
}

TEST_F(Tessel_DriverLayerTest, NumberedRunsAndBankedNamesSitAtTheirRows) {
    const struct {
        std::uint32_t group;
        std::uint32_t index;
        const char* name;
        std::uint32_t kind;
        bool midi;
    } rows[] = {
        {1, 5, "Jog", 4, false},
        {1, 6, "Shuttle", 3, false},
        {13, 10, "+/-", 0, false},
        {13, 12, "Mode/Locate", 0, false},
        {15, 1, "Assign/Utility", 0, true},
        {24, 25, "TesselKy LCD Button 2 - Bank 2", 9, true},
        {24, 72, "TesselKy LCD Button 1 - Bank 4", 9, true},
        {27, 5, "TesselKy Parameter 1 (F2)", 0, false},
        {28, 0, "TesselKy Left Arrow  F1-P1", 0, false},
        {28, 1, "TesselKy Right Arrow  F1-P1", 0, false},
        {28, 2, "TesselKy Clear  F1-P1", 0, false},
        {28, 7, "TesselKy Enter  F1-P2", 0, false},
        {28, 20, "TesselKy Left Arrow  F2-P1", 0, false},
    };
    // Reads the static tables directly. Banked LCD buttons sit at (bank - 1) * 24 + (button - 1),
    // so button 2 of bank 2 is 25 and button 1 of bank 4 is 72. Parameters take five rows per F
    // key, so P1 of F2 is 5. Arrow rows take four per parameter and twenty per F key, so Enter of
    // F1-P2 is 4 + 3 = 7 and Left of F2-P1 is 20.
    for (const auto& row : rows) {
        const auto& entry = Tessel_DriverLayer::sTesselControlInitData[row.group][row.index];
        EXPECT_STREQ(entry.name, row.name);
        EXPECT_EQ(entry.kind, row.kind) << row.name;
        EXPECT_EQ(entry.respondsToMIDI != 0, row.midi) << row.name;
    }
    EXPECT_STREQ(Tessel_DriverLayer::sTesselDisplayInitData[4][25].name,
                 "TesselKy Button Display 2 - Bank 2");
    EXPECT_STREQ(Tessel_DriverLayer::sTesselDisplayInitData[0][2].name, "Left Display Line 1");
}

TEST_F(Tessel_DriverLayerTest, LookupsOutOfRangeGiveNoneWithoutALogLine) {
    // Group 31, index 5 of the five-member group 0, the largest indices, display group 5 and index
    // 1 of the one-member timecode group are all past the end; each gives nullptr and logs
    // nothing.
    Tessel_DriverLayer layer(owner(), nullptr, 0);
    vnl::log::Capture log;
    EXPECT_EQ(layer.ControlAt(31, 0), nullptr);
    EXPECT_EQ(layer.ControlAt(0, 5), nullptr);
    EXPECT_EQ(layer.ControlAt(0xFFFFFFFF, 0xFFFFFFFF), nullptr);
    EXPECT_EQ(layer.DisplayAt(5, 0), nullptr);
    EXPECT_EQ(layer.DisplayAt(1, 1), nullptr);
    EXPECT_EQ(log.all(), "");
}

Dict StoredControl(std::uint32_t type, const std::string& name, const std::string& userName) {
    return archive::ControlDict(type, name, userName, 0);
}

TEST_F(Tessel_DriverLayerTest, StoredLayerIsCompletedFromTheInitTables) {
    Array groups;
    // Only 29 control groups are stored, and no displays.
    for (std::uint32_t g = 0; g < 29; ++g) {
        groups.push_back(Array{});
    }
    // Group 3 stores four of its six encoders, group 9 more R keys than exist.
    Array encoders;
    for (int i = 0; i < 4; ++i) {
        encoders.push_back(StoredControl(1, "Left Encoder " + std::to_string(i + 1), "Enc"));
    }
    groups[3] = std::move(encoders);
    Array rKeys;
    for (int i = 0; i < 8; ++i) {
        rKeys.push_back(StoredControl(0, "R" + std::to_string(i + 1), "mine"));
    }
    groups[9] = std::move(rKeys);
    Dict layerDictionary;
    layerDictionary.set(keys::VNL_Key_Groups, std::move(groups));

    vnl::log::Capture log;
    // Stored members keep their places and user names, and the rest come from the tables. Group 3
    // grows from four to six, and group 9 is cut to its three entries with a log line. The
    // unstored groups 29 and 30 get all 32 members, and display group 4 gets 24 buttons for each
    // of 10 banks, 240.
    Tessel_DriverLayer layer(owner(), nullptr, layerDictionary, 1);
    ASSERT_EQ(layer.GroupCount(), 31u);
    ASSERT_EQ(layer.DisplayGroupCount(), 5u);
    EXPECT_EQ(layer.ControlCountInGroup(3), 6u);
    EXPECT_EQ(layer.ControlAt(3, 3)->DisplayableName(), "Enc");
    EXPECT_EQ(layer.ControlAt(3, 4)->DisplayableName(), "");
    EXPECT_EQ(layer.ControlAt(3, 5)->Name(), "Left Encoder 6");
    EXPECT_EQ(layer.ControlCountInGroup(9), 3u);
    EXPECT_EQ(layer.ControlAt(9, 2)->DisplayableName(), "mine");
    EXPECT_TRUE(log.contains("control group 9 stores 8 controls; only 3 exist"));
    EXPECT_EQ(layer.ControlCountInGroup(29), 32u);
    EXPECT_EQ(layer.ControlAt(30, 31)->Name(), "KDW2 Encoder Switch 32");
    EXPECT_EQ(layer.DisplayCountInGroup(4), 240u);
}

TEST_F(Tessel_DriverLayerTest, RespondsToMIDIComesFromTheInitTableNotTheArchive) {
    Dict layerDictionary;
    layerDictionary.set(keys::VNL_Key_Groups, Array{Array{StoredControl(0, "M1", "")}, Array{},
                                                    Array{StoredControl(0, "W1", "")}});
    Tessel_DriverLayer layer(owner(), nullptr, layerDictionary, 0);
    // M1 responds and W1 does not, as the table says, so refreshing group 2 sends nothing.
    EXPECT_TRUE(layer.ControlAt(0, 0)->RespondsToMIDI());
    EXPECT_FALSE(layer.ControlAt(2, 0)->RespondsToMIDI());
    layer.UpdateControlsInGroup(2);
    EXPECT_TRUE(io.sent.empty());
}

TEST_F(Tessel_DriverLayerTest, MalformedStoredPartsAreRebuiltFromTheDefaultsAndLogged) {
    Array groups;
    // A string instead of a list, so group 0 is rebuilt from the table with its five members.
    groups.push_back("not a group");
    // The integer member is unreadable and replaced by the table's Rewind; type 5 is unknown to
    // the standard factory, so Fast Forward takes the table's kind 0.
    groups.push_back(Array{std::int64_t{5}, StoredControl(5, "Fast Forward", "display?")});
    // With these, 33 groups are stored; the extra two are logged and dropped.
    for (int g = 2; g < 33; ++g) {
        groups.push_back(Array{});
    }
    Dict layerDictionary;
    layerDictionary.set(keys::VNL_Key_Groups, std::move(groups));
    // A string where the display list belongs yields the five default display groups.
    layerDictionary.set(keys::VNL_Key_Displays, "none");
    vnl::log::Capture log;
    Tessel_DriverLayer layer(owner(), nullptr, layerDictionary, 0);
    EXPECT_EQ(layer.ControlCountInGroup(0), 5u);
    EXPECT_EQ(layer.ControlAt(1, 0)->Name(), "Rewind");
    EXPECT_EQ(layer.ControlAt(1, 1)->Name(), "Fast Forward");
    EXPECT_EQ(layer.ControlAt(1, 1)->ControlType(), 0u);
    EXPECT_EQ(layer.GroupCount(), 31u);
    EXPECT_EQ(layer.DisplayGroupCount(), 5u);
    EXPECT_TRUE(log.contains("layer 0 control group 0 is not a list"));
    EXPECT_TRUE(log.contains("control (1, 0) is unreadable"));
    EXPECT_TRUE(log.contains("  VNL_DriverStandardControls unknown type 5"));
    EXPECT_TRUE(log.contains("stores 33 control groups"));
}

TEST_F(Tessel_DriverLayerTest, BankedGroupsRefreshOnlyTheControlsInView) {
    NotingControls noting;
    context.SetControlCreator(&noting);
    Tessel_DriverKeyset keyset(owner());
    // Banks count from 0, so bank 3 shows LCD buttons 72 to 95.
    keyset.SetTesselKyBank(3);
    auto* layer = keyset.LayerAt(0);
    // Building the keyset and changing the bank activate controls too; clearing keeps only the
    // refresh under test.
    noting.activated.clear();
    layer->UpdateControlsInGroup(24);
    EXPECT_EQ(noting.activated, Range(24, 72, 24));
    noting.activated.clear();
    layer->UpdateDisplaysInGroup(4);
    EXPECT_EQ(noting.activated, Range(4, 72, 24));
    noting.activated.clear();
    // Only the first 8 of the 32 mute buttons are activated, as are all eight F keys of group 5
    // below.
    layer->UpdateControlsInGroup(16);
    EXPECT_EQ(noting.activated, Range(16, 0, 8));
    noting.activated.clear();
    layer->UpdateControlsInGroup(5);
    EXPECT_EQ(noting.activated, Range(5, 0, 8));
    // No parameter or action button responds to MIDI.
    noting.activated.clear();
    layer->UpdateControlsInGroup(27);
    layer->UpdateControlsInGroup(28);
    EXPECT_TRUE(noting.activated.empty());
}

// Builds a stored button group named "g" from member values, given as strings here.
Dict GroupDict(std::initializer_list<vnl::plist::Value> members) {
    Dict g;
    g.set(keys::VNL_Key_Name, "g");
    g.set(keys::VNL_Key_Group_Members, Array(members));
    return g;
}

// LCD button index in group 24 of the layer, or nullptr if that control is not a multicolour
// button.
VNL_Driver_MultiColorButtonControl* LCDButton(VNL_DriverLayer* layer, std::uint32_t index) {
    return dynamic_cast<VNL_Driver_MultiColorButtonControl*>(layer->ControlAt(24, index));
}

TEST_F(Tessel_DriverLayerTest, ButtonGroupUpdateNumbersTheNonEmptyGroupsInOrder) {
    Tessel_DriverKeyset keyset(owner());
    auto* layer = dynamic_cast<Tessel_DriverLayer*>(keyset.LayerAt(0));
    // Button 7 is latched and button 8 given group 4 beforehand, to see what the update resets.
    LCDButton(layer, 7)->SetLatched(true);
    LCDButton(layer, 8)->SetButtonGroup(4);
    vnl::log::Capture log;
    // The empty group is dropped, so the third becomes group 1; "x", "240" and "-1" are skipped,
    // each logged by stored position as group 2, members 2 to 4.
    layer->UpdateTesselKyGroupsFromArchive(
        Array{GroupDict({"3", "12"}), GroupDict({}), GroupDict({"5", "6", "x", "240", "-1"})});
    ASSERT_EQ(layer->ButtonGroups().size(), 2u);
    EXPECT_EQ(layer->ButtonGroups()[0], (std::vector<std::uint32_t>{3, 12}));
    EXPECT_EQ(layer->ButtonGroups()[1], (std::vector<std::uint32_t>{5, 6}));
    // No member of either group has been pressed yet.
    EXPECT_EQ(layer->GroupSelections(), (std::vector<std::uint32_t>{0xFFFFFFFF, 0xFFFFFFFF}));
    EXPECT_EQ(LCDButton(layer, 12)->GetButtonGroup(), 0);
    EXPECT_EQ(LCDButton(layer, 6)->GetButtonGroup(), 1);
    // Button 8 is in no stored group, so its earlier group 4 is reset to -1.
    EXPECT_EQ(LCDButton(layer, 8)->GetButtonGroup(), -1);
    EXPECT_EQ(LCDButton(layer, 0)->GetButtonGroup(), -1);
    // Latching is as it was before the update, for members and others.
    EXPECT_FALSE(LCDButton(layer, 12)->IsLatched());
    EXPECT_TRUE(LCDButton(layer, 7)->IsLatched());
    EXPECT_TRUE(LCDButton(layer, 8)->IsLatched());
    EXPECT_TRUE(log.contains("button group 2 member 2 is not an LCD button number"));
    EXPECT_TRUE(log.contains("button group 2 member 3 is not an LCD button number"));
    EXPECT_TRUE(log.contains("button group 2 member 4 is not an LCD button number"));

    // Deleting the groups clears their selections with them.
    layer->DeleteAllTesselKyGroups();
    EXPECT_TRUE(layer->ButtonGroups().empty());
    EXPECT_TRUE(layer->GroupSelections().empty());
}

TEST_F(Tessel_DriverLayerTest, PressingAGroupMemberDeselectsThePreviousOne) {
    Tessel_DriverKeyset keyset(owner());
    auto* layer = dynamic_cast<Tessel_DriverLayer*>(keyset.LayerAt(0));
    auto* five = LCDButton(layer, 5);
    auto* nine = LCDButton(layer, 9);
    // Group members latch as the application stores them.
    five->SetLatched(true);
    nine->SetLatched(true);
    layer->UpdateTesselKyGroupsFromArchive(Array{GroupDict({"5", "9"})});
    five->Execute(1, ControlAxis::First, nullptr);
    EXPECT_EQ(five->Value(), 1);
    EXPECT_EQ(layer->GroupSelections()[0], 5u);
    // The new member takes the selection and the previous one, five, goes off.
    nine->Execute(1, ControlAxis::First, nullptr);
    EXPECT_EQ(nine->Value(), 1);
    EXPECT_EQ(five->Value(), 0);
    EXPECT_EQ(layer->GroupSelections()[0], 9u);
    // The selected member pressed again turns off without touching the group.
    nine->Execute(1, ControlAxis::First, nullptr);
    EXPECT_EQ(nine->Value(), 0);
    EXPECT_EQ(layer->GroupSelections()[0], 9u);

    vnl::log::Capture log;
    // Only group 0 exists, so naming group 3 is refused and logged and the selection stays 9.
    layer->SetTesselKyGroupSelection(five, 3);
    EXPECT_EQ(layer->GroupSelections()[0], 9u);
    EXPECT_TRUE(log.contains("names button group 3"));
}

TEST_F(Tessel_DriverLayerTest, StoredButtonGroupsAreReadWhenTheLayerIsBuilt) {
    Array lcdButtons;
    for (int i = 0; i < 6; ++i) {
        Dict button =
            StoredControl(9, "TesselKy LCD Button " + std::to_string(i + 1) + " - Bank 1", "");
        // Buttons 0 and 5 are stored latched; button 1, also a group member, is not.
        button.set(keys::VNL_Key_Latched, std::int32_t{i == 0 || i == 5 ? 1 : 0});
        lcdButtons.push_back(std::move(button));
    }
    // Groups 0 to 23 are empty, so the LCD buttons are stored as group 24.
    Array groups(24, Array{});
    groups.push_back(std::move(lcdButtons));
    Dict layerDictionary;
    layerDictionary.set(keys::VNL_Key_Groups, std::move(groups));
    layerDictionary.set(keys::VNL_Key_TesselKyButtonGroups,
                        Array{archive::ButtonGroup("Tools", {"0", "1", "5"}, "3")});
    Dict keysetDictionary = archive::FullKeyset("Editor", "Edit", "", layerDictionary);
    // A restart builds the keyset again from the same stored dictionary.
    for (int start = 0; start < 2; ++start) {
        // The second pass must give the same groups, memberships and presses as the first.
        Tessel_DriverKeyset keyset(owner(), keysetDictionary);
        for (std::uint32_t l = 0; l < 4; ++l) {
            auto* layer = dynamic_cast<Tessel_DriverLayer*>(keyset.LayerAt(l));
            ASSERT_EQ(layer->ButtonGroups().size(), 1u);
            EXPECT_EQ(layer->ButtonGroups()[0], (std::vector<std::uint32_t>{0, 1, 5}));
        }
        auto* layer = keyset.LayerAt(0);
        EXPECT_EQ(LCDButton(layer, 5)->GetButtonGroup(), 0);
        EXPECT_EQ(LCDButton(layer, 4)->GetButtonGroup(), -1);
        // Latched button 0 stays on after release; pressing member 5 then turns it off.
        LCDButton(layer, 0)->Execute(1, ControlAxis::First, nullptr);
        LCDButton(layer, 0)->Execute(0, ControlAxis::First, nullptr);
        EXPECT_EQ(LCDButton(layer, 0)->Value(), 1);
        LCDButton(layer, 5)->Execute(1, ControlAxis::First, nullptr);
        EXPECT_EQ(LCDButton(layer, 0)->Value(), 0);
        EXPECT_EQ(LCDButton(layer, 5)->Value(), 1);
    }
}

}  // namespace
