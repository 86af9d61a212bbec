// Observation of the video editor's clip selection and playhead timecode
// against in-memory element trees of its versions.

#include <gtest/gtest.h>

#include "TesselBackgrounder/EditorObservation.h"
#include "platform/ax/MemoryAccessibility.h"

namespace editor_observation_test {

using vnl::ax::MemoryElement;
using vnl::ax::Role;

constexpr pid_t kEditorPid = 77;
constexpr pid_t kOtherPid = 78;

class EditorObservationTest : public ::testing::Test {
  protected:
    // Each test starts with the editor in front at version 10.3.4, which VersionIndexFor maps to
    // 2. The second application's window gives the tree an element that does not belong to the
    // editor.
    EditorObservationTest() {
        window_ = ax_.addWindow(kEditorPid, "Editor", {0, 0}, {1000, 800});
        ax_.addWindow(kOtherPid, "Mail", {0, 0}, {100, 100});
        showEditor("10.3.4");
    }

    // Tests change the front application only by reassigning front_.
    // VersionIndexFollowsTheShortVersion expects the observation to see such a change on its next
    // Tick.
    void showEditor(const char* version) {
        front_ = {.bundleId = "com.apple.FinalCut", .shortVersion = version, .pid = kEditorPid};
    }
    void showOther() { front_ = {.bundleId = "com.example.mail", .pid = kOtherPid}; }

    // Only Tick is repeated. clock_ is never advanced, so the "every third tick" cadences below
    // count calls, not time.
    void ticks(int count) {
        for (int i = 0; i < count; ++i)
            observation_.Tick();
    }

    // Version 0 and 1: a radio group whose first button shows the timeline
    // index, and the clip table with one selected row.
    std::shared_ptr<MemoryElement> addClipTable(const char* toggleID, double toggleOn, long row,
                                                const char* name) {
        auto toggle = window_->add(Role::RadioGroup, toggleID);
        toggle->add(Role::RadioButton)->attributes.value = toggleOn;
        auto table = window_->add(Role::Table, "_NS:49");
        selectRow(*table, row, name);
        return table;
    }
    // The row is made apart from the table and becomes its only selected row, replacing any
    // earlier selection. Its first cell's value is the clip name read.
    void selectRow(MemoryElement& table, long row, const char* name) {
        auto selected = ax_.makeElement(Role::Row);
        selected->attributes.rowIndex = row;
        selected->add(Role::Cell)->attributes.value = std::string(name);
        table.attributes.selectedRows = {selected};
    }

    // Declaration order matters: clock_ before ax_, ax_ and front_ before search_, and all of them
    // before observation_, which is built from them. window_ is filled only in the constructor
    // body.
    vnl::runloop::ManualClock clock_;
    vnl::ax::MemoryAccessibility ax_{clock_};
    vnl::workspace::AppIdentity front_;
    VNL_C_AXUtils search_{{&ax_, front_}};
    std::vector<std::string> clipNames_;
    std::vector<std::string> timecodes_;
    bool driverReachable_ = true;
    // Both callbacks record what was told and return driverReachable_ as the driver's answer.
    // Setting it to false makes the observation tell the same value again.
    EditorObservation observation_{{search_, front_,
                                    [this](std::string_view name) {
                                        clipNames_.emplace_back(name);
                                        return driverReachable_;
                                    },
                                    [this](std::string_view timecode) {
                                        timecodes_.emplace_back(timecode);
                                        return driverReachable_;
                                    }}};
    std::shared_ptr<MemoryElement> window_;
};

// At version index 2 the static text "_NS:66" gives the name. It is told once in three ticks, told
// again after Reset, and an empty value is told as "no clip selected".
TEST_F(EditorObservationTest, TellsTheClipNameOfTheStaticTextOnce) {
    auto text = window_->add(Role::StaticText, "_NS:66");
    text->attributes.value = std::string("Interview 3");
    observation_.Activate(true, false, true);
    EXPECT_EQ(observation_.versionIndex(), 2);
    ticks(3);
    EXPECT_EQ(clipNames_, std::vector<std::string>{"Interview 3"});

    observation_.Reset();
    ticks(1);
    text->attributes.value = std::string();
    ticks(2);
    EXPECT_EQ(clipNames_,
              (std::vector<std::string>{"Interview 3", "Interview 3", "no clip selected"}));
}

// At version 1 the table is read only on each third tick. Six more ticks with the same row tell
// nothing; a new row is told three ticks later.
TEST_F(EditorObservationTest, ReadsTheClipTableEveryThirdTickWhenTheTextsAreMissing) {
    showEditor("10.2.3");
    auto table = addClipTable("_NS:63", 1, 3, "Take 1");
    observation_.Activate(true, false, true);
    ticks(2);
    EXPECT_TRUE(clipNames_.empty());
    ticks(1);
    EXPECT_EQ(clipNames_, std::vector<std::string>{"Take 1"});
    ticks(6);
    EXPECT_EQ(clipNames_.size(), 1u);
    selectRow(*table, 4, "Take 2");
    ticks(3);
    EXPECT_EQ(clipNames_, (std::vector<std::string>{"Take 1", "Take 2"}));
}

// With the radio button at 0 the table is never read. Re-showing the timeline makes the next read
// count as new, so "Take 1b" on row 3 is told, though the row number is unchanged.
TEST_F(EditorObservationTest, AHiddenTimelineIndexReadsNothingAndItsReturnRereadsTheRow) {
    showEditor("9.0");
    auto toggle = window_->add(Role::RadioGroup, "_NS:59");
    auto button = toggle->add(Role::RadioButton);
    button->attributes.value = 0.0;
    auto table = window_->add(Role::Table, "_NS:49");
    selectRow(*table, 3, "Take 1");
    observation_.Activate(true, false, true);
    ticks(6);
    EXPECT_TRUE(clipNames_.empty());

    button->attributes.value = 1.0;
    ticks(3);
    EXPECT_EQ(clipNames_, std::vector<std::string>{"Take 1"});
    // Hidden and shown again with the same row: read again, not sent again.
    button->attributes.value = 0.0;
    ticks(3);
    button->attributes.value = 1.0;
    selectRow(*table, 3, "Take 1b");
    ticks(3);
    EXPECT_EQ(clipNames_, (std::vector<std::string>{"Take 1", "Take 1b"}));
}

// Only the indicator described "Playhead" is told, once per change of its value description. A
// 70-character value arrives cut to its first 63.
TEST_F(EditorObservationTest, TellsTheTimecodeWhenItChanges) {
    auto area = window_->add(Role::LayoutArea, "_NS:16");
    area->add(Role::ValueIndicator)->attributes.description = "Zoom";
    auto playhead = area->add(Role::ValueIndicator);
    playhead->attributes.description = "Playhead";
    playhead->attributes.valueDescription = "01:00:00:00";
    observation_.Activate(true, true, false);
    ticks(2);
    playhead->attributes.valueDescription = "01:00:00:01";
    ticks(1);
    playhead->attributes.valueDescription = std::string(70, '9');
    ticks(2);
    EXPECT_EQ(timecodes_,
              (std::vector<std::string>{"01:00:00:00", "01:00:00:01", std::string(63, '9')}));
}

// Two ticks with the driver unreachable tell the name twice; the first reachable tick tells it a
// third time, and after that nothing is repeated.
TEST_F(EditorObservationTest, AValueTheDriverDidNotGetIsToldAgain) {
    auto text = window_->add(Role::StaticText, "_NS:66");
    text->attributes.value = std::string("Interview 3");
    observation_.Activate(true, false, true);
    driverReachable_ = false;
    ticks(2);
    driverReachable_ = true;
    ticks(2);
    EXPECT_EQ(clipNames_, std::vector<std::string>(3, "Interview 3"));
}

// Observation cannot start while another application is in front. Once started, ticks tell nothing
// until the editor is back in front, and nothing at all after Stop.
TEST_F(EditorObservationTest, ObservesOnlyWhileTheEditorIsInFront) {
    auto text = window_->add(Role::StaticText, "_NS:66");
    text->attributes.value = std::string("Interview 3");
    showOther();
    observation_.ObserveFCPXClipSelectionChange();
    EXPECT_FALSE(observation_.observingClip());

    showEditor("10.3");
    observation_.ObserveFCPXClipSelectionChange();
    showOther();
    ticks(3);
    EXPECT_TRUE(clipNames_.empty());
    showEditor("10.3");
    ticks(1);
    EXPECT_EQ(clipNames_.size(), 1u);

    observation_.Stop();
    EXPECT_FALSE(observation_.observingClip());
    ticks(3);
    EXPECT_EQ(clipNames_.size(), 1u);
}

// The index is taken from shortVersion even when the front application is not the editor. An empty
// version leaves the last index in place.
TEST_F(EditorObservationTest, VersionIndexFollowsTheShortVersion) {
    EXPECT_EQ(EditorObservation::VersionIndexFor("10.3.4"), 2);
    EXPECT_EQ(EditorObservation::VersionIndexFor("10.2.3"), 1);
    EXPECT_EQ(EditorObservation::VersionIndexFor("10.4.1"), 0);
    front_ = {.bundleId = "com.example.mail", .shortVersion = "10.2.1", .pid = kOtherPid};
    ticks(1);
    EXPECT_EQ(observation_.versionIndex(), 1);
    front_.shortVersion.clear();
    ticks(1);
    EXPECT_EQ(observation_.versionIndex(), 1);
}

}  // namespace editor_observation_test
