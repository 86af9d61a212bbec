// Controls and display controls: their archive keys and defaults, copying
// without emulation, the names they show and the action modes.

#include <gtest/gtest.h>

#include "app/model/TesselButtonDisplayMidiEmulationAction.h"
#include "app/model/TesselLayer.h"
#include "app/model/TesselModelData.h"
#include "app/model/VNL4WayControl.h"
#include "app/model/VNLEncoderEmulationAction.h"
#include "app/model/VNLJogControl.h"
#include "app/model/VNLJoystickControl.h"
#include "app/model/VNLLCDDisplayEmulationAction.h"
#include "app/model/VNLLCDDisplayTextAction.h"
#include "app/model/VNLLanternLCDButtonControl.h"
#include "app/model/VNLMultiColorButtonControl.h"
#include "app/model/VNLSpecialAction.h"
#include "app/model/VNLTimecodeDisplayEmulationAction.h"
#include "platform/log/Log.h"
#include "tests/app/model/ModelTestSupport.h"

namespace vnl::app {
namespace {

using namespace test;

// Fixture giving each test a fresh model: the first keyset's layer 0 holds source controls and
// layer 1 holds copy targets. Members are initialised in declaration order, so model must stay
// first, because the two layer references and place read from it.
class ControlTest : public ::testing::Test {
  protected:
    TesselModelData model;
    // A reference dynamic_cast throws std::bad_cast instead of yielding null, so a layer that is
    // not a TesselLayer fails before any test body runs.
    TesselLayer& layer = dynamic_cast<TesselLayer&>(*model.keysetAtIndex(0)->layerAtIndex(0));
    TesselLayer& other = dynamic_cast<TesselLayer&>(*model.keysetAtIndex(0)->layerAtIndex(1));
    // Controls built straight from an archive in these tests get this place: keyset 0, layer 0,
    // position 0/0.
    VNLControlPlace place{&model, model.keysetAtIndex(0), &layer, 0, 0};
};

// Each type code from 0 through 11 must build a control from a complete archive and write exactly
// the same dictionary back, keys and values alike, without logging anything.
TEST_F(ControlTest, EveryKindWritesItsKeysAndReadsThemBack) {
    struct Case {
        std::int64_t type;
        Dict archive;
    };
    // Each archive lists only the keys its kind writes, so an extra or dropped key on write fails
    // the equality check. For example, type 4 adds VNLJogSens, and type 9 adds latch, both colours
    // and the button group.
    const Case cases[] = {
        {0, D({{"VNLName", "B"}, {"VNLUName", "u"}, {"VNLType", 0}, {"VNLLatch", 1}})},
        {1, D({{"VNLName", "E"}, {"VNLUName", ""}, {"VNLType", 1}})},
        {2, D({{"VNLName", "T"},
               {"VNLUName", ""},
               {"VNLType", 2},
               {"VNLColor", 5},
               {"VNLBrightness", 3}})},
        {3, D({{"VNLName", "S"}, {"VNLUName", ""}, {"VNLType", 3}})},
        {4, D({{"VNLName", "J"}, {"VNLUName", ""}, {"VNLType", 4}, {"VNLJogSens", 100}})},
        {5, D({{"VNLName", "L"}, {"VNLUName", "x"}, {"VNLType", 5}})},
        {6, D({{"VNLName", "C"}, {"VNLUName", ""}, {"VNLType", 6}})},
        {7, D({{"VNLName", "F"}, {"VNLUName", ""}, {"VNLType", 7}})},
        {8, D({{"VNLName", "Y"}, {"VNLUName", ""}, {"VNLType", 8}, {"VNLJoySens", 9}})},
        {9, D({{"VNLName", "M"},
               {"VNLUName", ""},
               {"VNLType", 9},
               {"VNLLatch", 0},
               {"VNLColor", 48},
               {"VNLOffColor", 3},
               {"VNLKyButtonGroup", 2}})},
        {10, D({{"VNLName", "D"}, {"VNLUName", ""}, {"VNLType", 10}})},
        {11, D({{"VNLName", "K"},
                {"VNLUName", ""},
                {"VNLType", 11},
                {"VNLAction", D({{"VNLActnType", 0x100001}, {"VNLDisplayTxt", "t"}})}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The capture is made per case, so one kind's warnings are not blamed on the next.
        log::Capture capture;
        const auto control = layer.createControlFromArchive(c.archive, 0, 0);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->vnlControlType(), c.type);
        EXPECT_EQ(written(*control), c.archive);
        EXPECT_EQ(capture.all(), "");
    }
    // Code 12 is past the last kind, so the layer builds nothing and returns null.
    EXPECT_EQ(layer.createControlFromArchive(D({{"VNLType", 12}}), 0, 0), nullptr);

    // The clip-bank LCD button has no type code of its own: read it directly.
    const Dict lantern = D({{"VNLName", "N"},
                            {"VNLUName", ""},
                            {"VNLType", 9},
                            {"VNLLatch", 1},
                            {"VNLColor", 1},
                            {"VNLOffColor", 2},
                            {"VNLKyButtonGroup", -1},
                            {"VNLLNButtonGroup", 4}});
    // This button writes type 9 like the multi-colour button, but it also writes VNLLNButtonGroup.
    // The factory therefore cannot yield it, so it is built through its own class and must still
    // round-trip.
    EXPECT_EQ(written(VNLLanternLCDButtonControl(lantern, place)), lantern);
}

// With only a name present, each kind's own settings fall back to fixed defaults, and each missing
// key is named in the log.
TEST_F(ControlTest, MissingKindKeysTakeTheDocumentedDefaults) {
    log::Capture capture;
    const Dict bare = D({{"VNLName", "x"}});
    EXPECT_EQ(VNLJogControl(bare, place).sensitivity(), 64);
    EXPECT_EQ(VNLJoystickControl(bare, place).joystickSensitivity(), 0u);
    // Built from a type and a name instead of an archive, the joystick starts at 2, not the 0 an
    // archive without VNLJoySens gives.
    EXPECT_EQ(VNLJoystickControl(4, "j", place).joystickSensitivity(), 2u);
    VNL4WayControl trackball(bare, place);
    EXPECT_EQ(trackball.onColor(), 0);
    EXPECT_EQ(trackball.brightness(), 10);
    VNLMultiColorButtonControl button(bare, place);
    EXPECT_EQ(button.onColor(), 7);
    EXPECT_EQ(button.offColor(), 7);
    // -1 means the button is in no button group.
    EXPECT_EQ(button.memberOfGroup(), -1);
    EXPECT_FALSE(button.latched());
    EXPECT_EQ(VNLLanternLCDButtonControl(bare, place).buttonGroup(), 0);

    // No user name in the archive: an empty one is written back, since the
    // driver reads a control's action only after its user name.
    ASSERT_TRUE(written(button).contains("VNLUName"));
    EXPECT_EQ(*written(button).string("VNLUName"), "");
    // The archive had no action, so none is written.
    EXPECT_FALSE(written(button).contains("VNLAction"));
    EXPECT_TRUE(capture.contains("\"VNLType\" missing"));
    EXPECT_TRUE(capture.contains("\"VNLJogSens\" missing"));
}

// A key holding the wrong kind of value is treated like a missing one: it takes the same default,
// and each of the four keys is named in the log.
TEST_F(ControlTest, MistypedKeysAreLoggedAndDefaulted) {
    log::Capture capture;
    VNLJogControl jog(
        D({{"VNLName", Array{}}, {"VNLType", "four"}, {"VNLUName", 3}, {"VNLJogSens", "hi"}}),
        place);
    EXPECT_EQ(jog.name(), "");
    EXPECT_EQ(jog.vnlControlType(), 0);
    // The user name stays unset instead of taking the number 3.
    EXPECT_FALSE(jog.userName());
    EXPECT_EQ(jog.sensitivity(), 64);
    for (const char* key : {"\"VNLName\"", "\"VNLType\"", "\"VNLUName\"", "\"VNLJogSens\""}) {
        EXPECT_TRUE(capture.contains(key)) << key;
    }
}

// setAction stores its own copy of the action and makes the control that copy's owner, so the
// caller's object stays separate.
TEST_F(ControlTest, SetActionStoresItsOwnCopy) {
    VNLControl& button = *layer.controlAt(0, 0);
    VNLButtonSpecialAction action(nullptr, 4);
    button.setAction(&action);
    // The mode is changed after the call, so the stored copy still reads 4.
    action.setMode(6);
    const auto& stored = dynamic_cast<const VNLSpecialAction&>(*button.action());
    EXPECT_EQ(stored.mode(), 4);
    EXPECT_EQ(stored.owningControl(), &button);
    // The cast picks the raw-pointer overload, because setAction also takes a unique_ptr and a
    // bare nullptr matches either. Passing null clears the action.
    button.setAction(static_cast<const VNLAction*>(nullptr));
    EXPECT_EQ(button.action(), nullptr);
}

// copyFromWithoutEmulation carries over the user name and kind-specific settings but never an
// emulation action.
TEST_F(ControlTest, CopyingWithoutEmulation) {
    VNLControl& encoder = *layer.controlAt(4, 0);
    encoder.setUserName("Pan");
    encoder.setActionMode(ActionMode::Emulation);
    ASSERT_NE(encoder.action(), nullptr);
    VNLControl& target = *other.controlAt(4, 0);
    // The target gets an action first, so the null result below shows the copy replaced it instead
    // of leaving it.
    target.setActionMode(ActionMode::NativeMIDI);
    EXPECT_TRUE(target.copyFromWithoutEmulation(encoder));
    EXPECT_EQ(target.userName(), "Pan");
    EXPECT_EQ(target.action(), nullptr);

    // A button is not the same kind as the encoder, so the copy is refused, returns false and
    // leaves the earlier user name in place.
    EXPECT_FALSE(target.copyFromWithoutEmulation(*layer.controlAt(0, 0)));
    EXPECT_EQ(target.userName(), "Pan");

    auto& trackball = dynamic_cast<VNL4WayControl&>(*layer.controlAt(11, 0));
    trackball.setOnColor(12);
    trackball.setBrightness(3);
    // Developer mode is not emulation, so this action is copied. Its archive matches the source's,
    // and its owner is the copy, not the source.
    trackball.setActionMode(ActionMode::Developer);
    auto& copy = dynamic_cast<VNL4WayControl&>(*other.controlAt(11, 0));
    EXPECT_TRUE(copy.copyFromWithoutEmulation(trackball));
    EXPECT_EQ(copy.onColor(), 12);
    EXPECT_EQ(copy.brightness(), 3);
    EXPECT_EQ(written(*copy.action()), written(*trackball.action()));
    EXPECT_EQ(copy.action()->owningControl(), &copy);

    auto& lcd = dynamic_cast<VNLMultiColorButtonControl&>(*layer.controlAt(24, 5));
    lcd.setOffColor(33);
    lcd.setLatched(true);
    lcd.setMemberOfGroup(1);
    auto& lcdCopy = dynamic_cast<VNLMultiColorButtonControl&>(*other.controlAt(24, 5));
    lcdCopy.copyFromWithoutEmulation(lcd);
    EXPECT_EQ(lcdCopy.offColor(), 33);
    EXPECT_TRUE(lcdCopy.latched());
    // Group membership is not copied with a single control: the copy stays at -1 although the
    // source is in group 1.
    EXPECT_EQ(lcdCopy.memberOfGroup(), -1);
}

TEST_F(ControlTest, DisplaysKeepTheirOwnEmulatedFunctionWhenCopied) {
    VNLControl& timecode = *layer.displayAt(1, 0);
    VNLControl& otherTimecode = *other.displayAt(1, 0);
    timecode.setActionMode(ActionMode::Emulation);
    otherTimecode.setAction(std::make_unique<VNLLCDDisplayTextAction>(nullptr, "mine"));
    // The copy succeeds, but the source's emulation action is dropped and the target keeps its own
    // "mine" text.
    EXPECT_TRUE(otherTimecode.copyFromWithoutEmulation(timecode));
    EXPECT_EQ(otherTimecode.action()->text(), "mine");

    VNLControl& label = *layer.displayAt(2, 0);
    VNLControl& otherLabel = *other.displayAt(2, 0);
    otherLabel.setAction(std::make_unique<VNLLCDDisplayTextAction>(nullptr, "own"));
    label.setAction(std::make_unique<TesselButtonDisplayMidiEmulationAction>(nullptr, 2u));
    // With argument 2u the label's action is not copied, so the target keeps "own".
    otherLabel.copyFromWithoutEmulation(label);
    EXPECT_EQ(otherLabel.action()->text(), "own");
    label.setAction(std::make_unique<TesselButtonDisplayMidiEmulationAction>(nullptr, 1u));
    // With argument 1u the action is copied, so the target now shows the source's text.
    otherLabel.copyFromWithoutEmulation(label);
    EXPECT_EQ(otherLabel.action()->text(), "Native\nMIDI");
}

// displayableName falls back to text drawn from the action while the user name is empty; once a
// user name is set, it wins.
TEST_F(ControlTest, DisplayableNames) {
    VNLControl& encoder = *layer.controlAt(3, 0);
    encoder.setAction(std::make_unique<VNLEncoderSpecialAction>(nullptr, 2));
    EXPECT_EQ(encoder.displayableName(), "Tb Sens");
    encoder.setUserName("Zoom");
    EXPECT_EQ(encoder.displayableName(), "Zoom");

    VNLControl& scroll = *layer.controlAt(4, 4);
    scroll.setActionMode(ActionMode::Emulation);
    // A scroll control and a fader in emulation both show the same arrow label.
    EXPECT_EQ(scroll.displayableName(), "   <-->");
    VNLControl& fader = *layer.controlAt(21, 0);
    fader.setActionMode(ActionMode::Emulation);
    EXPECT_EQ(fader.displayableName(), "   <-->");
    // The button at 0/0 has neither a user name nor an action, so it shows an empty name.
    EXPECT_EQ(layer.controlAt(0, 0)->displayableName(), "");
}

// Each row sets a mode on one control, then checks the resulting action's type and, only for
// special actions, its sub-mode. A type of 0 stands for no action.
TEST_F(ControlTest, ActionModes) {
    struct Case {
        std::int64_t group, index, mode, type, subMode;
    };
    const Case cases[] = {
        {0, 0, 3, 0x105, 8},    // button, raw Ethernet
        {0, 0, 0, 0x105, 1},    // button, developer
        {24, 0, 1, 0x104, 1},   // multi-colour button, native MIDI
        {21, 0, 0, 0x205, 1},   // fader takes the encoder's special action
        {21, 0, 2, 0x606, -1},  // fader emulation
        {1, 6, 2, 0, 0},        // shuttle: no emulation
        {11, 0, 2, 0, 0},       // four-way: no emulation
        {1, 5, 1, 0x504, 1},    // jog, native MIDI
        {6, 0, 2, 0, 0},        // a button without an emulation row
        {0, 0, 7, 0, 0},        // no such mode
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.group << "/" << c.index << " mode " << c.mode);
        VNLControl& control = *layer.controlAt(c.group, c.index);
        control.setActionMode(c.mode);
        // Rows of type 0 expect null: kinds without emulation, a button with no emulation row, and
        // mode 7, which no control accepts.
        if (c.type == 0) {
            EXPECT_EQ(control.action(), nullptr);
            continue;
        }
        ASSERT_NE(control.action(), nullptr);
        EXPECT_EQ(control.action()->actionType(), c.type);
        // The sub-mode column is compared only when the action is a VNLSpecialAction; other action
        // classes ignore it.
        if (const auto* special = dynamic_cast<const VNLSpecialAction*>(control.action())) {
            EXPECT_EQ(special->mode(), c.subMode);
        }
    }

    // Emulation on display 0/0 gives an LCD emulation action reading source 0. Display 0/2 gets
    // nothing, switching 0/0 to native MIDI clears it again, and display 2/3 gets fixed text.
    layer.displayAt(0, 0)->setActionMode(ActionMode::Emulation);
    const auto* emulation =
        dynamic_cast<const VNLLCDDisplayEmulationAction*>(layer.displayAt(0, 0)->action());
    ASSERT_NE(emulation, nullptr);
    EXPECT_EQ(emulation->displaySource(), 0);
    layer.displayAt(0, 2)->setActionMode(ActionMode::Emulation);
    EXPECT_EQ(layer.displayAt(0, 2)->action(), nullptr);
    layer.displayAt(0, 0)->setActionMode(ActionMode::NativeMIDI);
    EXPECT_EQ(layer.displayAt(0, 0)->action(), nullptr);
    layer.displayAt(2, 3)->setActionMode(ActionMode::Emulation);
    EXPECT_EQ(layer.displayAt(2, 3)->action()->text(), "Emulate\nMode B");
}

}  // namespace
}  // namespace vnl::app
