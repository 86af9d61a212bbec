/*
 * Checks how the driver model's controls are read from archive dictionaries, how they own their
 * actions, and how they report their state to the unit. Every control is built on the bench's
 * owner() model. Each byte string a control sends is appended to io.sent, and the tests compare it
 * with bytes made by the bench's controlMessage and displayMessage helpers or by its constants
 * object. Time-driven behaviour runs on the bench's timer through runFor. The last test covers
 * ControlName on its own: when a name points at table text and when it holds its own copy.
 */
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverControl.h"

#include <string>

#include "VNLCommon/VNL_KeyStrings.h"
#include "VNL_MIDI_Drivers/actions/VNL_DriverAction.h"
#include "VNL_MIDI_Drivers/core/base/messages/VNL_MIDIMessage.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_Driver4WayControl.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverButtonControl.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverEncoderControl.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverJogControl.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_Driver_JoystickControl.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_Driver_MultiColorButtonControl.h"
#include "VNL_MIDI_Drivers/model/displays/VNL_DriverLCDDisplayControl.h"
#include "VNL_MIDI_Drivers/model/displays/VNL_DriverTimecodeDisplayControl.h"
#include "tests/VNL_MIDI_Drivers/ModelTestBench.h"

namespace {

namespace keys = vnl::common;
using vnl::driver_tests::Bytes;
using vnl::plist::Dict;

// Builds the smallest action archive, holding only the action type code. The tests hand it to the
// action factory or nest it in a control archive.
Dict ActionDict(std::int32_t code) {
    Dict d;
    d.set(keys::VNL_Key_ActionType, code);
    return d;
}

// Builds a control archive with type 0, a name and a user name. An action code of 0 leaves the
// action key out, so such a control is read with no action at all rather than with an action of
// type 0.
Dict ControlDict(std::string name, std::string userName, std::int32_t actionCode) {
    Dict d;
    d.set(keys::VNL_Key_Type, std::int32_t{0});
    d.set(keys::VNL_Key_Name, std::move(name));
    d.set(keys::VNL_Key_UserName, std::move(userName));
    if (actionCode != 0) {
        d.set(keys::VNL_Key_Action, ActionDict(actionCode));
    }
    return d;
}

// The one control here that responds to MIDI, so its display calls reach io.sent. The other
// controls leave respondsToMIDI out and stay silent.
class VNL_DriverControlTest : public vnl::driver_tests::ModelBench {
  protected:
    // A button of the main unit's M keys, which the unit lights.
    VNL_DriverButtonControl button{0, "M1", {.model = owner(), .respondsToMIDI = true}};
};

// Each case reads one archive through the dictionary constructor and checks what was kept. A name
// the reader rejects leaves name, user name and action all empty. A user name that is too long is
// cut, and the action stored after it is still read.
TEST_F(VNL_DriverControlTest, ArchiveReadingStopsAtTheFirstUnreadableKey) {
    // 512 bytes, one more than the 511-byte name that the end of this test shows is kept whole.
    const std::string tooLong(512, 'x');
    // 255 two-byte characters and one more: cut before the character that
    // would cross the 511-byte limit, never in its middle.
    std::string longUserName;
    // 256 two-byte sequences make 512 bytes. Cutting at 511 would split the last kept character,
    // so the expected text stops at 510 bytes, which is 255 whole characters.
    for (int i = 0; i < 256; ++i)
        longUserName += "\xC3\xA9";
    const std::string cutUserName = longUserName.substr(0, 510);
    // type is the expected ControlType, and it is 0 in every case, including those where reading
    // stopped early.
    struct Case {
        const char* what;
        Dict dictionary;
        const char* name;
        const char* userName;
        bool hasAction;
        std::uint32_t type;
    } cases[] = {
        {"complete", ControlDict("W1", "Undo", 0x102), "W1", "Undo", true, 0},
        {"name too long", ControlDict(tooLong, "Undo", 0x102), "", "", false, 0},
        // A long user name is cut rather than losing the control's action.
        {"user name too long", ControlDict("W1", longUserName, 0x102), "W1", cutUserName.c_str(),
         true, 0},
        {"unknown action", ControlDict("W1", "Undo", 0x999), "W1", "Undo", false, 0},
        {"no type", Dict{}, "", "", false, 0},
    };
    // Gives the last case a complete archive with only the type key erased, so it tests a missing
    // type rather than an empty dictionary.
    cases[4].dictionary = ControlDict("W1", "Undo", 0x102);
    cases[4].dictionary.erase(keys::VNL_Key_Type);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VNL_DriverControl control(c.dictionary, {.model = owner(), .group = 2});
        EXPECT_EQ(control.Name(), c.name);
        EXPECT_EQ(control.DisplayableName(), c.userName);
        EXPECT_EQ(control.Action() != nullptr, c.hasAction);
        EXPECT_EQ(control.ControlType(), c.type);
        // The action's owner must be this control, the object built in place in this loop.
        if (control.Action()) {
            EXPECT_EQ(control.Action()->OwningControl(), &control);
        }
    }
    // 511 bytes is the longest name that is kept unchanged.
    const std::string longest(511, 'n');
    VNL_DriverControl fits(ControlDict(longest, "", 0), {.model = owner(), .group = 2});
    EXPECT_EQ(fits.Name(), longest);
}

// Rereads an archive into a live control. An archive with no action key leaves the existing action
// object in place (the same pointer). An archive whose keys are all readable replaces the action.
TEST_F(VNL_DriverControlTest, ReadFromArchiveTakesTheNameAndKeepsAnActionNotStored) {
    VNL_DriverControl control(ControlDict("W1", "Undo", 0x102), {.model = owner(), .group = 2});
    VNL_DriverAction* original = control.Action();
    control.ReadFromArchive(ControlDict("W1", "Redo", 0));
    EXPECT_EQ(control.DisplayableName(), "Redo");
    EXPECT_EQ(control.Action(), original);

    // With the user name key removed, the action key after it is not applied either. The user name
    // stays "Redo" and the action stays the original one, although 0x103 is stored.
    Dict noUserName = ControlDict("W1", "", 0x103);
    noUserName.erase(keys::VNL_Key_UserName);
    control.ReadFromArchive(noUserName);
    EXPECT_EQ(control.DisplayableName(), "Redo");
    EXPECT_EQ(control.Action(), original);

    // With every key readable, the stored code replaces the old action, and the new action's owner
    // is set to this control.
    control.ReadFromArchive(ControlDict("W1", "Mouse", 0x103));
    ASSERT_NE(control.Action(), nullptr);
    EXPECT_EQ(control.Action()->ActionType(), 0x103u);
    EXPECT_EQ(control.Action()->OwningControl(), &control);
}

// Handing SetAction a unique_ptr to the very action the control already holds must leave that
// object alive and in place. held is taken beforehand so its address and type can be checked
// afterwards.
TEST_F(VNL_DriverControlTest, SetActionWithTheHeldActionKeepsIt) {
    button.SetAction(actionFactory.CreateActionFromArchive(ActionDict(0x102), nullptr));
    VNL_DriverAction* held = button.Action();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->OwningControl(), &button);
    // Wraps the raw pointer the control still owns. If the control freed its old action here, held
    // would dangle when ActionType is read below.
    button.SetAction(std::unique_ptr<VNL_DriverAction>(held));
    EXPECT_EQ(button.Action(), held);
    EXPECT_EQ(held->ActionType(), 0x102u);
    // A null pointer clears the action.
    button.SetAction(nullptr);
    EXPECT_EQ(button.Action(), nullptr);
}

// A value of 0 on the first axis leaves RawMessage null. A value of 3 on the second axis stores
// both the value and the message pointer. Once an action is set, the executed value reaches its
// LastValue. Nothing is sent, because this control was built without respondsToMIDI.
TEST_F(VNL_DriverControlTest, ExecuteStoresValueAndMessageAndRunsTheAction) {
    VNL_MIDIMessage message;
    VNL_DriverControl plain(0, "W1", {.model = owner(), .group = 2});
    plain.Execute(0, ControlAxis::First, &message);
    EXPECT_EQ(plain.Value(), 0);
    EXPECT_EQ(plain.RawMessage(), nullptr);
    plain.Execute(3, ControlAxis::Second, &message);
    EXPECT_EQ(plain.Value(), 3);
    EXPECT_EQ(plain.RawMessage(), &message);

    plain.SetAction(actionFactory.CreateActionFromArchive(ActionDict(0x102), nullptr));
    plain.Execute(-2, ControlAxis::Second, &message);
    EXPECT_EQ(plain.Action()->LastValue(), -2);
    EXPECT_TRUE(io.sent.empty());
}

TEST_F(VNL_DriverControlTest, DisplaySendsTheStateOnlyForControlsThatRespondToMIDI) {
    // On the lit button, SetValueAndDisplay stores the value and sends exactly one control message
    // carrying it.
    button.SetValueAndDisplay(ControlAxis::First, 1);
    ASSERT_EQ(io.sent.size(), 1u);
    EXPECT_EQ(io.sent[0], controlMessage(0, 0, 1));
    EXPECT_EQ(button.Value(), 1);

    // The same calls on a button that doesn't respond to MIDI add nothing to io.sent.
    VNL_DriverButtonControl silent(0, "W1", {.model = owner(), .group = 2});
    silent.SetValueAndDisplay(ControlAxis::First, 1);
    silent.Activate();
    EXPECT_EQ(io.sent.size(), 1u);

    // SetValue only stores the value. The following Activate and Deactivate add one message
    // together, and it carries this 0.
    button.SetValue(ControlAxis::First, 0);
    EXPECT_EQ(io.sent.size(), 1u);
    button.Activate();
    button.Deactivate();
    ASSERT_EQ(io.sent.size(), 2u);
    EXPECT_EQ(io.sent[1], controlMessage(0, 0, 0));
}

// With latching on, presses 1,0,1,0 give values 1,1,0,0. Each press toggles the value and each
// release is ignored. Only the two toggles send, which leaves 2 messages.
TEST_F(VNL_DriverControlTest, LatchingButtonTogglesOnPressAndIgnoresRelease) {
    button.SetLatched(true);
    const std::int32_t presses[] = {1, 0, 1, 0};
    const std::int32_t values[] = {1, 1, 0, 0};
    for (int i = 0; i < 4; ++i) {
        button.Execute(presses[i], ControlAxis::First, nullptr);
        EXPECT_EQ(button.Value(), values[i]) << "input " << i;
    }
    EXPECT_EQ(io.sent.size(), 2u);
}

// Setting a button group turns latching on. Setting kNoButtonGroup stores -1 as the group but
// leaves latching on.
TEST_F(VNL_DriverControlTest, JoiningAButtonGroupLatchesAndLeavingKeepsTheLatch) {
    VNL_Driver_MultiColorButtonControl lcd(9, "LCD",
                                           {.model = owner(), .group = 24, .respondsToMIDI = true});
    EXPECT_FALSE(lcd.IsLatched());
    lcd.SetButtonGroup(2);
    EXPECT_TRUE(lcd.IsLatched());
    lcd.SetButtonGroup(VNL_Driver_MultiColorButtonControl::kNoButtonGroup);
    EXPECT_TRUE(lcd.IsLatched());
    EXPECT_EQ(lcd.GetButtonGroup(), -1);
}

// An off colour stored without an on colour is ignored, and the control keeps the off colour it
// has without the key, 7. With both colours and group 1 stored, all three are read. Latching stays
// off, unlike after SetButtonGroup.
TEST_F(VNL_DriverControlTest, MultiColourButtonReadsItsColoursAndGroup) {
    Dict stored = ControlDict("LCD", "", 0);
    stored.set(keys::VNL_Key_Type, std::int32_t{9});
    stored.set(keys::VNL_Key_OffColor, std::int32_t{3});
    VNL_Driver_MultiColorButtonControl withoutOn(
        stored, {.model = owner(), .group = 24, .respondsToMIDI = true});
    EXPECT_EQ(withoutOn.GetOffColor(), 7u);  // the off colour is read only with the on colour
    stored.set(keys::VNL_Key_OnColor, std::int32_t{12});
    stored.set(keys::VNL_Key_TesselKyButtonGroup, std::int32_t{1});
    VNL_Driver_MultiColorButtonControl lcd(stored,
                                           {.model = owner(), .group = 24, .respondsToMIDI = true});
    EXPECT_EQ(lcd.GetOnColor(), 12u);
    EXPECT_EQ(lcd.GetOffColor(), 3u);
    EXPECT_EQ(lcd.GetButtonGroup(), 1);
    EXPECT_FALSE(lcd.IsLatched());
}

// Display sends the colour message and then the brightness message. Each is compared with the
// bytes the constants object builds for trackball index 1 and the stored values 3 and 40.
TEST_F(VNL_DriverControlTest, TrackballShowsColourThenBrightness) {
    Dict stored = ControlDict("Trackball 2", "", 0);
    stored.set(keys::VNL_Key_Type, std::int32_t{2});
    stored.set(keys::VNL_Key_Color, std::int32_t{3});
    stored.set(keys::VNL_Key_Brightness, std::int32_t{40});
    VNL_Driver4WayControl trackball(
        stored, {.model = owner(), .group = 11, .index = 1, .respondsToMIDI = true});
    trackball.Display();
    ASSERT_EQ(io.sent.size(), 2u);
    std::uint8_t expected[64];
    // length goes in as the room in expected and comes back as the length of the built message.
    std::uint32_t length = sizeof expected;
    constants.GetTrackballColorMessage(1, 3, expected, length);
    EXPECT_EQ(io.sent[0], Bytes(expected, expected + length));
    // Reset to the full buffer, because the call before shrank length to that message's size.
    length = sizeof expected;
    constants.GetTrackballBrightnessMessage(1, 40, expected, length);
    EXPECT_EQ(io.sent[1], Bytes(expected, expected + length));

    // Setters given false store the value without sending. SetBrightness with true sends one
    // message.
    trackball.SetColor(1, false);
    trackball.SetBrightness(5, false);
    EXPECT_EQ(io.sent.size(), 2u);
    trackball.SetBrightness(6, true);
    EXPECT_EQ(io.sent.size(), 3u);
}

// Without a stored sensitivity the jog uses kDefaultSensitivity, and a stored 64 is read as is.
// 127 gives a step interval of 1/60 s. 500 is clamped to 127, giving the same interval. 0 gives
// the longest interval, about 0.41667 s. Without the key the joystick's sensitivity is 2 and it is
// absolute. A stored 5 is read.
TEST_F(VNL_DriverControlTest, JogAndJoystickKeepTheirStoredSensitivity) {
    Dict jogStored = ControlDict("Jog", "", 0);
    jogStored.set(keys::VNL_Key_Type, std::int32_t{4});
    VNL_DriverJogControl fresh(4, "Jog", {.model = owner(), .group = 1, .index = 5});
    EXPECT_EQ(fresh.Sensitivity(), VNL_DriverJogControl::kDefaultSensitivity);
    jogStored.set(keys::VNL_Key_JogSensitivity, std::int32_t{64});
    VNL_DriverJogControl jog(jogStored, {.model = owner(), .group = 1, .index = 5});
    EXPECT_EQ(jog.Sensitivity(), 64);
    jog.SetSensitivity(127);
    EXPECT_NEAR(jog.StepInterval(), 1.0 / 60, 1e-9);
    jog.SetSensitivity(500);
    EXPECT_EQ(jog.Sensitivity(), 127);
    EXPECT_NEAR(jog.StepInterval(), 1.0 / 60, 1e-9);
    jog.SetSensitivity(0);
    EXPECT_NEAR(jog.StepInterval(), 0.41667, 1e-4);

    Dict joyStored = ControlDict("Joystick", "", 0);
    joyStored.set(keys::VNL_Key_Type, std::int32_t{8});
    VNL_Driver_JoystickControl plain(joyStored, {.model = owner()});
    EXPECT_EQ(plain.Sensitivity(), 2);
    EXPECT_TRUE(plain.IsAbsolute());
    joyStored.set(keys::VNL_Key_Joystick_Sensitivity, std::int32_t{5});
    VNL_Driver_JoystickControl joystick(joyStored, {.model = owner()});
    EXPECT_EQ(joystick.Sensitivity(), 5);
}

// The encoder joins the timer's clients on its first Execute. After 0.3 s the action still holds
// 2. After a further 0.2 s it has received a single 0 and the encoder has left the timer. An
// encoder destroyed while it is still a client must also leave the timer.
TEST_F(VNL_DriverControlTest, MovementEndsWithOneZeroAfterIdleAndDestructionLeavesTheTimer) {
    const std::size_t before = timer.ClientCount();
    auto encoder = std::make_unique<VNL_DriverEncoderControl>(
        1, "Left Encoder 1", ControlPlace{.model = owner(), .group = 3});
    encoder->SetAction(actionFactory.CreateActionFromArchive(ActionDict(0x202), nullptr));
    encoder->Execute(2, ControlAxis::First, nullptr);
    EXPECT_EQ(timer.ClientCount(), before + 1);
    runFor(0.3);
    EXPECT_EQ(encoder->Action()->LastValue(), 2);
    runFor(0.2);
    EXPECT_EQ(encoder->Action()->LastValue(), 0);
    EXPECT_EQ(timer.ClientCount(), before);

    encoder->Execute(1, ControlAxis::First, nullptr);
    EXPECT_EQ(timer.ClientCount(), before + 1);
    encoder.reset();
    EXPECT_EQ(timer.ClientCount(), before);
    // Runs the timer with the encoder gone. A client left behind would be called on freed memory.
    runFor(0.5);
}

// An LCD line responds to MIDI without the flag and is 40 characters wide. SetDefaultTextToDisplay
// returns true only when the text changes, and it sends nothing until Display. Setting a display
// action with no text sends 40 blanks at once. An override is shown by Display, and after
// ClearOverride the next Display sends again.
TEST_F(VNL_DriverControlTest, DisplaysShowActionTextDefaultTextOrBlanks) {
    VNL_DriverLCDDisplayControl line(5, "Right Display Line 2", {.model = owner(), .index = 1});
    EXPECT_TRUE(line.RespondsToMIDI());
    EXPECT_EQ(line.DisplayWidth(), 40u);
    EXPECT_TRUE(line.SetDefaultTextToDisplay("Hello"));
    EXPECT_FALSE(line.SetDefaultTextToDisplay("Hello"));
    EXPECT_TRUE(io.sent.empty());
    line.Display();
    ASSERT_EQ(io.sent.size(), 1u);
    EXPECT_EQ(io.sent[0], displayMessage(0, 1, "Hello"));

    // A display action without text shows blanks.
    line.SetAction(actionFactory.CreateActionFromArchive(ActionDict(0x100001), nullptr));
    ASSERT_EQ(io.sent.size(), 2u);
    EXPECT_EQ(io.sent[1], displayMessage(0, 1, std::string(40, ' ')));

    line.OverrideWithText("Trackball Sensitivity:  8.0");
    line.Display();
    ASSERT_EQ(io.sent.size(), 3u);
    EXPECT_EQ(io.sent[2], displayMessage(0, 1, "Trackball Sensitivity:  8.0"));
    line.ClearOverride();
    line.Display();
    EXPECT_EQ(io.sent.size(), 4u);

    // At index 6 the line has a display width of 0.
    VNL_DriverLCDDisplayControl seventh(5, "x", {.model = owner(), .index = 6});
    EXPECT_EQ(seventh.DisplayWidth(), 0u);
    VNL_DriverTimecodeDisplayControl timecode(6, "Timecode Display",
                                              {.model = owner(), .group = 1});
    // A fresh timecode display on group 1 shows " 01:00:00:00 " on display index 0.
    timecode.Display();
    EXPECT_EQ(io.sent.back(), displayMessage(1, 0, " 01:00:00:00 "));
}

// An incoming display message for this line's own index (2) becomes its default text, and the call
// returns true. Only the first 13 characters are compared, so whatever follows the text in the
// default text doesn't matter. A message for index 3 is refused. Neither message sends anything.
TEST_F(VNL_DriverControlTest, ExternalDisplayMessageBecomesTheDefaultText) {
    VNL_DriverLCDDisplayControl line(5, "Left Display Line 1", {.model = owner(), .index = 2});
    const Bytes message = displayMessage(0, 2, "From the host");
    EXPECT_TRUE(line.CheckForExternalDisplayUpdate(message.data(),
                                                   static_cast<std::uint32_t>(message.size())));
    EXPECT_EQ(line.DefaultText().substr(0, 13), "From the host");
    const Bytes other = displayMessage(0, 3, "Not mine");
    EXPECT_FALSE(
        line.CheckForExternalDisplayUpdate(other.data(), static_cast<std::uint32_t>(other.size())));
    EXPECT_TRUE(io.sent.empty());
}

// A name from a table row is shared; any other is an independent copy, and a
// copy that reads as a row turns into a reference to it.
TEST(ControlName, SharesTableTextAndCopiesTheRest) {
    // Static storage gives the row a fixed address for the pointer comparisons below.
    static constexpr char kRow[] = "Left Encoder 6";
    const auto shared = ControlName::FromTable(kRow);
    EXPECT_EQ(shared.View().data(), kRow);
    EXPECT_EQ(ControlName(shared).View().data(), kRow);

    std::string text = "Left Encoder 6";
    // Built from a std::string, the name owns a copy, so changing text afterwards doesn't touch
    // it. Copying a copied name gives new storage again.
    ControlName copied(text);
    text[0] = 'X';
    EXPECT_EQ(copied.View(), "Left Encoder 6");
    ControlName second(copied);
    EXPECT_NE(second.View().data(), copied.View().data());

    // Different text leaves the copy as it is. Text equal to the row makes the name point at the
    // row itself. The earlier copy, second, keeps its own text.
    copied.ShareIfSame("Left Encoder 7");
    EXPECT_FALSE(copied.IsShared());
    copied.ShareIfSame(kRow);
    EXPECT_TRUE(copied.IsShared());
    EXPECT_EQ(copied.View().data(), kRow);
    EXPECT_EQ(second.View(), "Left Encoder 6");
}

}  // namespace
