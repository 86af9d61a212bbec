// Layers: building from the tables, reading stored groups (short, broken,
// oversized), addressing, and the 24-channel unit's button groups.

#include <gtest/gtest.h>

#include "app/model/TesselLayer.h"
#include "app/model/TesselModelData.h"
#include "app/model/VNLMultiColorButtonControl.h"
#include "platform/log/Log.h"
#include "tests/app/model/ModelTestSupport.h"

namespace vnl::app {
namespace {

using namespace test;

class LayerTest : public ::testing::Test {
  protected:
    TesselModelData model;
    // Members initialise in declaration order, so `keyset` is bound only after `model` exists, and
    // `layer` only after `keyset`; reordering these fields would read unconstructed objects.
    VNLKeyset& keyset = *model.keysetAtIndex(0);
    // A reference dynamic_cast throws std::bad_cast rather than yielding null, so a layer 0 that
    // is not a TesselLayer stops the fixture before any test body runs.
    TesselLayer& layer = dynamic_cast<TesselLayer&>(*keyset.layerAtIndex(0));

    // Reads a second layer from the archive under the same model and keyset at index 0, so it can
    // be compared directly with the fixture's `layer`.
    std::unique_ptr<TesselLayer> read(const Dict& archive) {
        return std::make_unique<TesselLayer>(archive, &model, 0, &keyset);
    }
    // A stored layer as `layer` writes it, with one data group replaced.
    Dict withGroup(std::size_t group, Array controls) {
        // Starting from the complete written form of `layer` means the replaced group is the only
        // thing that differs from a valid archive.
        Dict archive = written(layer);
        // The whole stored group at that position is swapped for the given controls; at() throws
        // std::out_of_range for a group past the stored array.
        archive.find("VNLGroups")->array()->at(group) = Value(std::move(controls));
        return archive;
    }
    // Reads the group membership held by the multi-colour button at that index in group 24; the
    // tests expect -1 for a button in no group.
    std::int64_t memberOf(std::int64_t button) const {
        return dynamic_cast<VNLMultiColorButtonControl&>(*layer.controlAt(24, button))
            .memberOfGroup();
    }
};

TEST_F(LayerTest, FreshLayerHoldsTheWholeHardware) {
    // The table sizes give 31 data groups and 5 display groups; for example, group 24 holds 240
    // buttons and group 28 holds 160 entries.
    ASSERT_EQ(layer.groups().size(), 31u);
    ASSERT_EQ(layer.displayGroups().size(), 5u);
    const std::size_t controls[] = {5,  7,  7,  6,  5,  8,  8, 4, 8,   3,  3, 3,  3,   16, 5, 2,
                                    32, 32, 32, 32, 32, 32, 6, 8, 240, 10, 8, 40, 160, 32, 32};
    for (std::size_t g = 0; g < 31; ++g)
        EXPECT_EQ(layer.groups()[g].size(), controls[g]) << g;
    const std::size_t displays[] = {6, 1, 8, 2, 240};
    for (std::size_t g = 0; g < 5; ++g)
        EXPECT_EQ(layer.displayGroups()[g].size(), displays[g]);

    // These checks reach deep inside the groups, not just their first entries, so a shift in the
    // tables' ordering shows up here.
    EXPECT_EQ(layer.controlAt(24, 53)->name(), "TesselKy LCD Button 6 - Bank 3");
    EXPECT_EQ(layer.controlAt(27, 7)->name(), "TesselKy Parameter 3 (F2)");
    EXPECT_EQ(layer.controlAt(28, 5)->name(), "TesselKy Right Arrow  F1-P2");
    EXPECT_EQ(layer.controlAt(13, 12)->name(), "Mode/Locate");
    EXPECT_EQ(layer.displayAt(4, 71)->name(), "TesselKy Button Display 24 Bank 3");
    EXPECT_EQ(layer.controlAt(1, 5)->vnlControlType(), 4);
    EXPECT_EQ(layer.displayAt(3, 1)->vnlControlType(), 11);
}

TEST_F(LayerTest, LayerWithoutStoredGroupsEqualsAFreshOne) {
    log::Capture capture;
    // An empty dictionary has no VNLGroups key, so the reader logs that and builds every group
    // from the tables; the result writes the same as a fresh layer.
    EXPECT_EQ(written(*read(Dict{})), written(layer));
    EXPECT_TRUE(capture.contains("\"VNLGroups\" missing in archive dictionary"));
}

TEST_F(LayerTest, ShortOrBrokenGroupsAreCompletedFromTheTables) {
    // Giving control 0 a user name before it is written shows that stored controls are kept, not
    // rebuilt from the table.
    layer.controlAt(13, 0)->setUserName("zero");
    Array ten;
    for (int i = 0; i < 10; ++i)
        ten.push_back(written(*layer.controlAt(13, i)));
    // Group 13 is stored with only its first 10 of 16 entries; the reader keeps those 10 and fills
    // indices 10 to 15 from the table.
    auto shortened = read(withGroup(13, ten));
    ASSERT_EQ(shortened->groups()[13].size(), 16u);
    EXPECT_EQ(shortened->controlAt(13, 0)->userName(), "zero");
    EXPECT_EQ(shortened->controlAt(13, 10)->name(), "+/-");
    EXPECT_EQ(shortened->controlAt(13, 15)->name(), "Last");

    log::Capture capture;
    // The middle entry carries only a VNLType and cannot be read as a control; entries 0 and 2 are
    // complete written controls, and each gets a user name next.
    Array broken{written(*layer.controlAt(0, 0)), D({{"VNLType", 12}}),
                 written(*layer.controlAt(0, 2))};
    broken[0].dict()->set("VNLUName", "kept");
    broken[2].dict()->set("VNLUName", "kept after");
    auto repaired = read(withGroup(0, broken));
    EXPECT_EQ(repaired->controlAt(0, 0)->userName(), "kept");
    // The unreadable control is rebuilt from the table; the ones after it stay.
    EXPECT_EQ(repaired->controlAt(0, 1)->name(), "M2");
    EXPECT_EQ(repaired->controlAt(0, 2)->userName(), "kept after");
    // Repair keeps positions: the group holds 5 entries, not 3, because the missing entries 3 and
    // 4 also come from the table.
    EXPECT_EQ(repaired->groups()[0].size(), 5u);
    EXPECT_TRUE(capture.contains("control 1 of group 0 is unreadable; it is built from the defaults"));

    // A stored control without its built-in name takes the table's.
    auto renamed = read(withGroup(0, Array{D({{"VNLType", 0}})}));
    EXPECT_EQ(renamed->controlAt(0, 0)->name(), "M1");
}

TEST_F(LayerTest, AllThirtyTwoKDW2EncodersAndSwitchesRoundTrip) {
    // Groups 29 and 30 each hold 32 entries; naming every one and checking index 31 shows the last
    // entry survives reading.
    for (std::int64_t group : {29, 30}) {
        for (std::int64_t i = 0; i < 32; ++i) {
            layer.controlAt(group, i)->setUserName("c" + std::to_string(i));
        }
    }
    const Dict archive = written(layer);
    EXPECT_EQ(archive.array("VNLGroups")->at(29).array()->size(), 32u);
    auto reread = read(archive);
    for (std::int64_t group : {29, 30}) {
        ASSERT_EQ(reread->groups()[static_cast<std::size_t>(group)].size(), 32u);
        EXPECT_EQ(reread->controlAt(group, 31)->userName(), "c31") << group;
    }
    // Writing the reread layer reproduces the archive exactly, so the round trip loses nothing.
    EXPECT_EQ(written(*reread), archive);
}

TEST_F(LayerTest, StoredPartsBeyondTheHardwareAreCutAndLogged) {
    Dict archive = written(layer);
    Array* groups = archive.find("VNLGroups")->array();
    // Each push goes past the hardware: a sixth entry in a 5-entry group, a 32nd data group and a
    // sixth display group; the reader drops all three and logs one line for each.
    groups->at(0).array()->push_back(written(*layer.controlAt(0, 0)));  // a sixth M button
    groups->push_back(Array{});                                         // a 32nd data group
    archive.find("VNLDisplays")->array()->push_back(Array{});           // a 6th display group

    log::Capture capture;
    auto reread = read(archive);
    EXPECT_EQ(reread->groups().size(), 31u);
    EXPECT_EQ(reread->groups()[0].size(), 5u);
    EXPECT_EQ(reread->displayGroups().size(), 5u);
    // After trimming, the layer writes the same as the untouched one, so nothing from the extra
    // entries remains.
    EXPECT_EQ(written(*reread), written(layer));
    EXPECT_TRUE(capture.contains("control group 0 holds 6 entries"));
    EXPECT_TRUE(capture.contains("32 control groups stored"));
    EXPECT_TRUE(capture.contains("6 display groups stored"));
}

TEST_F(LayerTest, LookUpsClampOrRefuse) {
    // controlForGroup clamps the group into 0..30 (40 gives 30, -3 gives 0), while an out-of-range
    // index in either direction gives entry 0 (500 and -1 both give M1); controlAt and displayAt
    // return nullptr instead.
    EXPECT_EQ(layer.controlForGroup(40, 0), layer.controlAt(30, 0));
    EXPECT_EQ(layer.controlForGroup(0, 500)->name(), "M1");
    EXPECT_EQ(layer.controlForGroup(-3, -1)->name(), "M1");
    EXPECT_EQ(layer.displayControlForGroup(9, 0), layer.displayAt(4, 0));
    EXPECT_EQ(layer.controlAt(0, 5), nullptr);
    EXPECT_EQ(layer.displayAt(5, 0), nullptr);
}

TEST_F(LayerTest, ButtonGroupsAreLimitedToEightAndReuseColours) {
    // Eight groups can be created; the ninth create returns false, and with every colour taken
    // nextFreeColor reports -1.
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(layer.buttonGroups().create("g" + std::to_string(i)));
    EXPECT_FALSE(layer.buttonGroups().create("ninth"));
    EXPECT_EQ(layer.buttonGroups().count(), 8);
    EXPECT_EQ(layer.buttonGroups().nextFreeColor(), -1);
    // Removing group 0 frees colour 0. The group created next sits at index 7 and takes that freed
    // colour.
    layer.buttonGroups().remove(0);
    EXPECT_TRUE(layer.buttonGroups().create("again"));
    EXPECT_EQ(layer.buttonGroups().colorOf(7), 0);
    // Out-of-range indices give a placeholder name or nullptr rather than throwing.
    EXPECT_EQ(layer.buttonGroups().nameOf(8), "Unknown!");
    EXPECT_EQ(layer.buttonGroups().at(-1), nullptr);
}

TEST_F(LayerTest, DeletingAGroupRenumbersTheLaterGroupsMembers) {
    for (const char* name : {"A", "B", "C"})
        layer.buttonGroups().create(name);
    // Arguments are (button, group): buttons 10, 20, 30 and 31 go into A, B, C and C.
    layer.buttonGroups().addButton(10, 0);
    layer.buttonGroups().addButton(20, 1);
    layer.buttonGroups().addButton(30, 2);
    layer.buttonGroups().addButton(31, 2);

    // Removing B at index 1 moves C from 2 to 1. Both groupOf and each control's own memberOfGroup
    // follow that move, while B's button 20 is left in no group.
    layer.buttonGroups().remove(1);
    EXPECT_EQ(layer.buttonGroups().count(), 2);
    EXPECT_EQ(layer.buttonGroups().nameOf(1), "C");
    EXPECT_EQ(layer.buttonGroups().groupOf(30), 1);
    EXPECT_EQ(layer.buttonGroups().groupOf(31), 1);
    EXPECT_EQ(memberOf(30), 1);
    EXPECT_EQ(memberOf(20), -1);
    EXPECT_FALSE(layer.buttonGroups().groupOf(20));

    // Emptying group 0 deletes it: group C moves down again, and so do its members.
    layer.buttonGroups().removeButton(10, 0);
    EXPECT_EQ(layer.buttonGroups().count(), 1);
    EXPECT_EQ(layer.buttonGroups().groupOf(31), 0);
    EXPECT_EQ(memberOf(31), 0);
    // A was created first and held colour 0, so deleting it unmarks that colour.
    EXPECT_EQ(layer.buttonGroups().colorsInUse()[0], false);
}

TEST_F(LayerTest, MovingAButtonOutOfItsLastGroupLandsInTheRightGroup) {
    for (const char* name : {"A", "B", "C"})
        layer.buttonGroups().create(name);
    layer.buttonGroups().addButton(1, 0);
    layer.buttonGroups().addButton(2, 2);
    // A button belongs to one group at a time. Members are kept as strings in the order they were
    // added, so C lists "2" before "1".
    layer.buttonGroups().addButton(1, 2);  // leaves A empty: A is deleted, C becomes group 1
    EXPECT_EQ(layer.buttonGroups().count(), 2);
    EXPECT_EQ(layer.buttonGroups().nameOf(1), "C");
    EXPECT_EQ(layer.buttonGroups().at(1)->members, (std::vector<std::string>{"2", "1"}));
    EXPECT_EQ(layer.buttonGroups().groupOf(1), 1);
    EXPECT_EQ(memberOf(1), 1);
    // Joining a group latches the button's control.
    EXPECT_TRUE(layer.controlAt(24, 1)->latched());

    // Adding a button to the group it is already in changes nothing.
    layer.buttonGroups().addButton(2, 1);
    EXPECT_EQ(layer.buttonGroups().at(1)->members.size(), 2u);
    // No LCD button 240: nothing happens to button 0.
    layer.buttonGroups().addButton(240, 0);
    EXPECT_EQ(memberOf(0), -1);
}

TEST_F(LayerTest, ButtonGroupsRoundTripAndMarkTheirColours) {
    layer.buttonGroups().create("Cams");
    layer.buttonGroups().create("Mics");
    layer.buttonGroups().addButton(4, 1);
    const Dict archive = written(layer);
    // Each group is stored as a dictionary of name, member strings and colour as a string;
    // VNLKyGroupAssigns maps a button number string to a group index string.
    EXPECT_EQ(*archive.array("VNLKyButtonGroups"),
              (Array{D({{"VNLName", "Cams"}, {"VNLGrpMem", Array{}}, {"VNLGrpClrs", "0"}}),
                     D({{"VNLName", "Mics"}, {"VNLGrpMem", Array{"4"}}, {"VNLGrpClrs", "1"}})}));
    EXPECT_EQ(*archive.dict("VNLKyGroupAssigns"), D({{"4", "1"}}));

    auto reread = read(archive);
    EXPECT_EQ(written(*reread), archive);
    // Colours 0 and 1 are taken again after reading, so colour state is rebuilt from the archive
    // and the next free colour is 2.
    EXPECT_EQ(reread->buttonGroups().nextFreeColor(), 2);
}

TEST_F(LayerTest, BrokenButtonGroupsAreSkippedAndLogged) {
    Dict archive = written(layer);
    // The first entry is a string, not a dictionary, and is skipped. The "ok" group's integer
    // member 4 is dropped. Eight more groups make 9 readable ones, so the last is cut at 8.
    Array groups{Value("not a group"),
                 D({{"VNLName", "ok"}, {"VNLGrpMem", Array{"3", 4}}, {"VNLGrpClrs", "2"}})};
    for (int i = 0; i < 8; ++i)
        groups.push_back(D({{"VNLName", "more"}, {"VNLGrpMem", Array{}}, {"VNLGrpClrs", "5"}}));
    archive.set("VNLKyButtonGroups", groups);
    // Of these two assignments, only one survives reading.
    archive.set("VNLKyGroupAssigns", D({{"3", "0"}, {"4", 1}}));

    log::Capture capture;
    auto reread = read(archive);
    EXPECT_EQ(reread->buttonGroups().count(), 8);
    EXPECT_EQ(reread->buttonGroups().at(0)->members, (std::vector<std::string>{"3"}));
    EXPECT_EQ(reread->buttonGroups().assignments().size(), 1u);
    EXPECT_TRUE(capture.contains("button groups beyond the 24-channel unit's 8"));
    EXPECT_TRUE(capture.contains("not a dictionary is skipped"));
    EXPECT_TRUE(capture.contains("member that is not a string"));
}

}  // namespace
}  // namespace vnl::app
