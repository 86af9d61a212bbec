// The displays that follow the clip name and the playhead timecode the agent
// observes in the video editor: which displays follow, what they show, and
// what a keyset's activation asks the agent to observe.

#include <gtest/gtest.h>

#include <string>

#include "VNLCommon/ControlGroups.h"
#include "VNL_MIDI_Drivers/actions/displays/EditorDisplayRegistry.h"
#include "VNL_MIDI_Drivers/actions/displays/VNL_DriverBuiltInLCDDisplayAction.h"
#include "VNL_MIDI_Drivers/actions/displays/VNL_DriverBuiltInTimecodeDisplayAction.h"
#include "VNL_MIDI_Drivers/model/displays/VNL_DriverDisplayControl.h"
#include "tests/VNL_MIDI_Drivers/ModelArchive.h"
#include "tests/VNL_MIDI_Drivers/actions/ActionBench.h"

namespace vnl::action_tests {
namespace {

using common::DisplayGroup;
using Observation = driver_fakes::RecordingServices::Observation;

constexpr std::uint32_t kClipName = VNL_DriverBuiltInLCDDisplayAction::kClipNameProcedure;
constexpr std::uint32_t kTimecode = VNL_DriverBuiltInTimecodeDisplayAction::kTimecodeProcedure;

plist::Dict Display(std::int64_t code, std::optional<std::int64_t> procedure) {
    plist::Dict d;
    d.set(keys::VNL_Key_ActionType, code);
    d.set(keys::VNL_Key_BuiltInCommandMode, std::int64_t{1});
    if (procedure) {
        d.set(keys::VNL_Key_BuiltInCommandProc, *procedure);
    }
    return d;
}
plist::Dict ClipNameDisplay(std::optional<std::int64_t> procedure = kClipName) {
    return Display(VNL_DriverBuiltInLCDDisplayAction::kActionType, procedure);
}
plist::Dict TimecodeDisplay(std::optional<std::int64_t> procedure = kTimecode) {
    return Display(VNL_DriverBuiltInTimecodeDisplayAction::kActionType, procedure);
}

class EditorDisplayTest : public ::testing::Test, public ActionBench {
  protected:
    // Gives a display of the keyset's first layer a new action: the action.
    BuiltInEditorDisplayAction* show(DisplayGroup group, std::uint32_t index,
                                     const plist::Dict& action, std::uint32_t keyset = 0) {
        // Looks up the display on layer 0 of the given keyset, in the given group and index.
        VNL_DriverDisplayControl* display =
            model->DisplayAt(keyset, 0, common::Index(group), index);
        EXPECT_NE(display, nullptr);
        // The factory builds the action from the archive with the display as its owner. The
        // dynamic_cast gives nullptr when the built action is not an editor display, and the
        // callers check for that with ASSERT.
        display->SetAction(actionFactory.CreateActionFromArchive(action, display));
        return dynamic_cast<BuiltInEditorDisplayAction*>(display->DisplayAction());
    }
    std::uint32_t addKeyset(const std::string& signature, const std::string& bundle) {
        model->AddKeyset(model->CreateKeysetFromArchive(
            driver_tests::archive::KeysetEntry("App", signature, bundle)));
        // AddKeyset appends, so the new keyset's index is the keyset count minus one.
        return model->NumKeysets() - 1;
    }
    static std::string TextOf(BuiltInEditorDisplayAction& action) {
        char buffer[256];
        // GetDisplayText returns how many characters it wrote, so the string is built from that
        // count rather than from a terminator.
        const std::uint32_t length = action.GetDisplayText(buffer, sizeof buffer);
        return std::string(buffer, length);
    }
    bool unitReceivedText(const std::string& text) const {
        // Each message sent to the unit is searched as text, so a match anywhere inside a longer
        // message counts.
        for (const Bytes& bytes : io.toUnit) {
            if (std::string(bytes.begin(), bytes.end()).find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(EditorDisplayTest, DisplaysShowTheirInitialTextUntilTheAgentSendsOne) {
    BuiltInEditorDisplayAction* timecode = show(DisplayGroup::Timecode, 0, TimecodeDisplay());
    BuiltInEditorDisplayAction* clip = show(DisplayGroup::MainLCD, 2, ClipNameDisplay());
    BuiltInEditorDisplayAction* wrongNumber =
        show(DisplayGroup::MainLCD, 3, ClipNameDisplay(kTimecode));
    BuiltInEditorDisplayAction* noNumber =
        show(DisplayGroup::MainLCD, 4, ClipNameDisplay(std::nullopt));
    // Stops the test before any null result is dereferenced below.
    ASSERT_TRUE(timecode && clip && wrongNumber && noNumber);
    EXPECT_EQ(timecode->ActionType(), 0x100208u);
    EXPECT_EQ(clip->ActionType(), 0x100008u);
    EXPECT_EQ(TextOf(*timecode), "01:00:00:00");
    EXPECT_EQ(TextOf(*clip), "----");

    // Both changes are static calls on the model that name no display, so every display that
    // follows the change takes the new text at once.
    VNL_DriverBuiltInTimecodeDisplayAction::TimecodeChanged(*model, "00:59:58:12");
    VNL_DriverBuiltInLCDDisplayAction::SelectedClipChanged(*model, "Interview take 3");
    EXPECT_EQ(TextOf(*timecode), "00:59:58:12");
    EXPECT_EQ(TextOf(*clip), "Interview take 3");
    EXPECT_TRUE(unitReceivedText("Interview take 3")) << "redrawn at once";
    // The clip-name type with the timecode procedure, and the clip-name type with no procedure,
    // follow neither change and keep their initial text.
    EXPECT_EQ(TextOf(*wrongNumber), "----");
    EXPECT_EQ(TextOf(*noNumber), "----");
}

TEST_F(EditorDisplayTest, EveryFollowingDisplayTakesTheTextCutTo63Characters) {
    // A display on a second keyset also follows, so following spans the whole model, not one
    // keyset.
    const std::uint32_t other = addKeyset("Ap01", "org.example.app1");
    BuiltInEditorDisplayAction* first = show(DisplayGroup::MainLCD, 0, ClipNameDisplay());
    BuiltInEditorDisplayAction* second = show(DisplayGroup::MainLCD, 0, ClipNameDisplay(), other);
    const std::string longName(100, 'n');
    VNL_DriverBuiltInLCDDisplayAction::SelectedClipChanged(*model, longName);
    // A 100-character name is kept as its first 63 characters on both displays.
    EXPECT_EQ(TextOf(*first), longName.substr(0, 63));
    EXPECT_EQ(TextOf(*second), longName.substr(0, 63));

    char small[8];
    // A buffer of 8 takes 7 characters and a terminator, so the call returns 7 and the result
    // compares as a C string.
    EXPECT_EQ(first->GetDisplayText(small, sizeof small), 7u);
    EXPECT_STREQ(small, "nnnnnnn");
}

TEST_F(EditorDisplayTest, AReplacedDisplayNoLongerFollows) {
    show(DisplayGroup::MainLCD, 0, ClipNameDisplay());
    show(DisplayGroup::MainLCD, 1, ClipNameDisplay());
    EditorDisplayRegistry& registry = VNL_DriverBuiltInLCDDisplayAction::Registry(*model);
    // The registry holds the two clip-name displays. Replacing one's action with a timecode action
    // removes that display, taking the count from 2 to 1.
    EXPECT_EQ(registry.Size(), 2u);
    show(DisplayGroup::MainLCD, 0, TimecodeDisplay());
    EXPECT_EQ(registry.Size(), 1u);
    VNL_DriverBuiltInLCDDisplayAction::SelectedClipChanged(*model, "after");  // the one left
    // Destroys the model while one display is still registered, so teardown runs with a live
    // registry entry.
    model.reset();
}

// The editor's keyset asks for the observations its own displays need.
TEST_F(EditorDisplayTest, ActivationAsksToObserveWhatTheKeysetsDisplaysShow) {
    const std::uint32_t editor = addKeyset("????", "com.apple.FinalCut");
    // Both keysets carry the same bundle, yet the observations they ask for differ by which
    // display each one holds.
    const std::uint32_t another = addKeyset("????", "com.apple.FinalCut");
    show(DisplayGroup::MainLCD, 1, ClipNameDisplay(), editor);
    show(DisplayGroup::Timecode, 0, TimecodeDisplay(), another);
    // Drops what setup and the show calls recorded, so only the activations below are compared.
    services.observations.clear();

    ASSERT_TRUE(model->SetSelectedKeysetIndex(editor));
    ASSERT_TRUE(model->SetSelectedKeysetIndex(another));
    ASSERT_TRUE(model->SetSelectedKeysetIndex(0));
    // Each activation of a keyset holding an editor display adds one entry. Selecting keyset 0,
    // which holds neither display, adds no third entry.
    EXPECT_EQ(services.observations,
              (std::vector<Observation>{{true, false, true}, {true, true, false}}));
}

}  // namespace
}  // namespace vnl::action_tests
