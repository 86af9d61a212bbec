// The key-sequence and MIDI panes: each edit of a pane becomes the container's
// action, reported to the controller, which stores a copy and tells the
// driver.

#include <QKeyEvent>
#include <QTest>

#include "VNLCommon/MessageCodes.h"
#include "app/inspector/VNLKeySequenceActionEditorView.h"
#include "app/inspector/VNLKeystrokeEntryView.h"
#include "app/inspector/VNLMIDIActionEditorView.h"
#include "app/model/VNL4WayMIDIAction.h"
#include "app/model/VNLActionTypes.h"
#include "app/model/VNLButtonKeySequenceAction.h"
#include "app/model/VNLMIDIAction.h"
#include "app/model/VNLMultipleKeySequenceAction.h"
#include "app/model/VNLSpecialAction.h"
#include "tests/app/inspector/InspectorFixture.h"

namespace vnl::inspector::test {
namespace {

using namespace common::message;

// Returns the first child of the given pane type in the editor view now shown. The result is null
// when no view is shown or the view holds no such pane.
template <typename Pane>
Pane* paneOf(InspectorController& inspector) {
    VNLEditorView* view = inspector.shownEditorView();
    return view ? view->findChild<Pane*>() : nullptr;
}

// Delivers a key press straight to the field, synchronously, with no release and without the
// window's shortcut handling. Tests that need shortcuts in play use QTest::keyClick on an active
// window instead.
void press(QWidget* field, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(field, &event);
}

class ActionPanesTest : public InspectorFixture {
  protected:
    // M1 without an action, taken up by the inspector.
    void selectPlainButton() {
        // Selecting another control and then M1 makes the inspector take up M1 again as it now is,
        // without an action.
        control(0, 0)->setAction(nullptr);
        controller->handleVNLControl(4, 0);
        controller->handleVNLControl(0, 0);
    }

    // The cast on a reference throws std::bad_cast unless M1's stored action exists and is a
    // button key sequence.
    const app::VNLKeystrokeList& storedSequence() {
        return dynamic_cast<const app::VNLButtonKeySequenceAction&>(*control(0, 0)->action())
            .sequence();
    }
};

TEST_F(ActionPanesTest, CapturedKeysMakeReplaceAndAppendKeystrokes) {
    selectPlainButton();
    auto* pane = paneOf<VNLKeySequenceActionEditorView>(*inspector);
    ASSERT_NE(pane, nullptr);
    auto& inserts = watch<shell::notification::VNLInsertEditedAction>();

    // One captured key yields one insert notification and one driver message. The stored action
    // takes a new sequence's defaults: a delay of 50 and no repeat.
    press(pane->keystrokeField(), Qt::Key_F5, Qt::ControlModifier);
    ASSERT_EQ(inserts.size(), 1u);
    ASSERT_TRUE(driver.waitFor(kInsertAction));
    const auto* stored =
        dynamic_cast<const app::VNLButtonKeySequenceAction*>(control(0, 0)->action());
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->delay(), 50.0f);
    EXPECT_FALSE(stored->repeat());
    ASSERT_EQ(stored->sequence().size(), 1u);
    EXPECT_EQ(stored->sequence()[0].character(), "F5");
    EXPECT_EQ(stored->sequence()[0].keyCode(), 0x60);
    EXPECT_EQ(stored->sequence()[0].modifierFlags(), 0x100000u);
    EXPECT_EQ(pane->keystrokeField()->string(), "Ctrl+F5");
    // The Ctrl box, tag 16, follows the captured flags.
    EXPECT_TRUE(pane->modifierChecks()->button(16)->isChecked());

    press(pane->keystrokeField(), Qt::Key_A);
    ASSERT_EQ(storedSequence().size(), 1u) << "a second key replaces the first";
    EXPECT_EQ(storedSequence()[0].character(), "a");

    // Next moves to step 1, past the end, so the key there appends rather than replaces.
    pane->nextButton()->click();
    EXPECT_EQ(pane->currentStep(), 1u);
    press(pane->keystrokeField(), Qt::Key_Tab);
    ASSERT_EQ(storedSequence().size(), 2u);
    EXPECT_EQ(storedSequence()[1].character(), "Tab");
}

TEST_F(ActionPanesTest, DeletingKeystrokesIsReportedAndLeavesTheStepInTheList) {
    selectPlainButton();
    auto* pane = paneOf<VNLKeySequenceActionEditorView>(*inspector);
    press(pane->keystrokeField(), Qt::Key_X);
    pane->nextButton()->click();
    press(pane->keystrokeField(), Qt::Key_Y);
    ASSERT_EQ(storedSequence().size(), 2u);
    // On "y", the last: deleting it moves to the new last keystroke.
    pane->delKeystrokeButton()->click();
    ASSERT_EQ(storedSequence().size(), 1u) << "the deletion reached the model at once";
    EXPECT_EQ(pane->currentStep(), 0u);
    EXPECT_EQ(pane->keystrokeField()->string(), "X");

    // Deleting the only keystroke empties the list and disables every step button. A later key
    // still makes a keystroke.
    pane->delKeystrokeButton()->click();
    EXPECT_TRUE(storedSequence().empty());
    EXPECT_EQ(pane->keystrokeField()->string(), "");
    EXPECT_FALSE(pane->prevButton()->isEnabled());
    EXPECT_FALSE(pane->nextButton()->isEnabled());
    EXPECT_FALSE(pane->delKeystrokeButton()->isEnabled());
    press(pane->keystrokeField(), Qt::Key_Z);
    ASSERT_EQ(storedSequence().size(), 1u);
}

// The boxes name the keys they press on this desktop; the stored flags keep
// their meaning (command 0x100000 is Ctrl, option Alt, control Super).
TEST_F(ActionPanesTest, ModifierBoxesAndKeyTextsUseThisDesktopsKeyNames) {
    selectPlainButton();
    auto* pane = paneOf<VNLKeySequenceActionEditorView>(*inspector);
    ASSERT_NE(pane, nullptr);
    const std::pair<int, const char*> boxes[] = {
        {16, "Ctrl"}, {8, "Alt"}, {4, "Super"}, {2, "Shift"}};
    for (const auto& [tag, name] : boxes) {
        EXPECT_EQ(pane->modifierChecks()->button(tag)->text(), name) << tag;
    }
    EXPECT_EQ(pane->modifierChecks()->buttons().front()->text(), "Ctrl") << "in shortcut order";

    // The stored character is the unshifted one: Shift lives only in the flags and in the field's
    // text.
    press(pane->keystrokeField(), Qt::Key_A, Qt::ShiftModifier);
    EXPECT_EQ(storedSequence()[0].character(), "a");
    EXPECT_EQ(storedSequence()[0].modifierFlags(), 0x20000u);
    EXPECT_EQ(pane->keystrokeField()->string(), "Shift+A");
    // The descriptor ends with a space after the keystroke text.
    EXPECT_EQ(control(0, 0)->action()->actionDescriptor(), "Key Sequence: Shift+A ");

    // A ticked box adds its flag to the current keystroke: 0x20000 + 0x100000 = 0x120000.
    pane->modifierChecks()->button(16)->click();
    EXPECT_EQ(storedSequence()[0].modifierFlags(), 0x120000u);
    EXPECT_EQ(pane->keystrokeField()->string(), "Ctrl+Shift+A");
    EXPECT_EQ(control(0, 0)->action()->actionDescriptor(), "Key Sequence: Ctrl+Shift+A ");

    // A captured press replaces the flags too, so Ctrl and Shift are gone, leaving 0x80000 +
    // 0x40000.
    press(pane->keystrokeField(), Qt::Key_Space, Qt::MetaModifier | Qt::AltModifier);
    EXPECT_EQ(storedSequence()[0].modifierFlags(), 0xC0000u) << "option and control";
    EXPECT_EQ(pane->keystrokeField()->string(), "Alt+Super+Space");
}

TEST_F(ActionPanesTest, AModifierOnAnEmptyListAppendsAnEmptyKeystroke) {
    selectPlainButton();
    auto* pane = paneOf<VNLKeySequenceActionEditorView>(*inspector);
    // With no keystroke yet, ticking Shift (tag 2) appends a keystroke made of flags alone.
    pane->modifierChecks()->button(2)->click();
    ASSERT_EQ(storedSequence().size(), 1u);
    EXPECT_EQ(storedSequence()[0].character(), "");
    EXPECT_EQ(storedSequence()[0].keyCode(), 0);
    EXPECT_EQ(storedSequence()[0].modifierFlags(), 0x20000u);
}

TEST_F(ActionPanesTest, AnEncodersDirectionsAreListsOfTheirOwn) {
    controller->hardwareControlChangeForGroup(3, 0, 0, 1);  // Left Encoder 1
    auto* pane = paneOf<VNLKeySequenceActionEditorView>(*inspector);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->numberOfDirections(), 2u);
    // Selects the encoder's second direction. The key then goes into that direction's list, and
    // the first list stays empty.
    pane->handleAxisMatrix(9);
    EXPECT_EQ(pane->currentAxis(), 1u);
    press(pane->keystrokeField(), Qt::Key_Right);
    const auto* stored = dynamic_cast<const app::VNLMultipleKeySequenceAction*>(
        model().controlForKeyset(0, 0, 3, 0)->action());
    ASSERT_NE(stored, nullptr);
    EXPECT_TRUE(stored->sequenceForDirection(0)->empty());
    ASSERT_EQ(stored->sequenceForDirection(1)->size(), 1u);
    EXPECT_EQ((*stored->sequenceForDirection(1))[0].character(), "Right Arrow");
}

TEST_F(ActionPanesTest, AKeyThatIsAlsoAMenuShortcutIsCapturedNotRun) {
    selectPlainButton();
    auto* pane = paneOf<VNLKeySequenceActionEditorView>(*inspector);
    ASSERT_NE(pane, nullptr);
    QWidget* panel = controller->inspectorWindow();
    // The panel must be active for Ctrl+Z to be able to reach the undo shortcut at all.
    panel->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel));
    press(pane->keystrokeField(), Qt::Key_A);
    // There is something to undo, so an Undo run by Ctrl+Z would have shown in the stored
    // sequence.
    ASSERT_TRUE(controller->undoManager().canUndo());

    pane->keystrokeField()->setFocus();
    QTest::keyClick(pane->keystrokeField(), Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(storedSequence().size(), 1u);
    EXPECT_EQ(storedSequence()[0].character(), "z") << "Undo ran instead";
}

TEST_F(ActionPanesTest, CtrlKEndsTheCaptureEveryOtherKeyIsCaptured) {
    selectPlainButton();
    auto* pane = paneOf<VNLKeySequenceActionEditorView>(*inspector);
    ASSERT_NE(pane, nullptr);
    QWidget* panel = controller->inspectorWindow();
    panel->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel));
    VNLKeystrokeEntryView* field = pane->keystrokeField();
    field->setFocus();
    // Esc and Tab, which would otherwise leave the field or move focus, are captured; each
    // replaces the one before on the single step, and focus stays.
    for (const auto& [key, name] : {std::pair{Qt::Key_Escape, "Esc"}, {Qt::Key_Tab, "Tab"}}) {
        QTest::keyClick(field, key);
        ASSERT_EQ(storedSequence().size(), 1u);
        EXPECT_EQ(storedSequence()[0].character(), name);
        EXPECT_TRUE(field->hasFocus()) << name;
    }

    // Ctrl+K ends the capture: focus moves to another widget of the panel, and the stored Tab is
    // left as it was.
    QTest::keyClick(field, Qt::Key_K, Qt::ControlModifier);
    EXPECT_FALSE(field->hasFocus());
    EXPECT_TRUE(panel->isAncestorOf(QApplication::focusWidget())) << "the focus moved on";
    EXPECT_EQ(storedSequence()[0].character(), "Tab");
    EXPECT_EQ(field->string(), "Tab");

    // Typed K with Ctrl ticked: Ctrl+K as a keystroke.
    field->setFocus();
    QTest::keyClick(field, Qt::Key_K);
    pane->modifierChecks()->button(16)->click();
    EXPECT_EQ(storedSequence()[0].character(), "k");
    EXPECT_EQ(storedSequence()[0].modifierFlags(), 0x100000u);
    EXPECT_EQ(field->string(), "Ctrl+K");
}

TEST_F(ActionPanesTest, ALockedCaptureFieldTakesNoKeys) {
    selectPlainButton();
    auto* pane = paneOf<VNLKeySequenceActionEditorView>(*inspector);
    // With the keyset locked, the field is disabled and a key sent to it stores no action.
    controller->setKeysetLockState(true);
    press(pane->keystrokeField(), Qt::Key_Q);
    EXPECT_EQ(control(0, 0)->action(), nullptr);
    EXPECT_FALSE(pane->keystrokeField()->isEnabled());
}

// Holds one widget setting and the bytes it must store; the last two flags say whether the data2
// and channel controls are shown.
struct MidiCase {
    const char* label;
    int command;
    int channel;
    int data1;
    bool follows1;
    int data2;
    std::vector<std::uint8_t> message;
    bool data2Shown;
    bool channelShown;
};

TEST_F(ActionPanesTest, CustomMessagesAreBuiltFromTheWidgets) {
    // The start case stores one byte and hides the channel and data controls, so its channel of 5
    // goes unused. With data1 following, channel pressure stores 0xF1 as its second byte.
    const MidiCase cases[] = {
        {"note on, channel 1", 0x90, 1, 60, false, 100, {0x90, 60, 100}, true, true},
        {"control change, channel 16", 0xB0, 16, 7, false, 127, {0xBF, 7, 127}, true, true},
        {"program change", 0xC0, 3, 5, false, 9, {0xC2, 5}, false, true},
        {"channel pressure follows", 0xD0, 1, 0, true, 0, {0xD0, 0xF1}, false, true},
        {"start", 0xFA, 5, 1, false, 2, {0xFA}, false, false},
    };
    selectPlainButton();
    auto* pane = paneOf<VNLMIDIActionEditorView>(*inspector);
    ASSERT_NE(pane, nullptr);
    // Each case sets every widget and then clicks custom mode, which stores the message. The
    // status byte carries the channel less one, so 0xB0 on channel 16 gives 0xBF and 0xC0 on
    // channel 3 gives 0xC2.
    for (const MidiCase& c : cases) {
        SCOPED_TRACE(c.label);
        pane->commandTypePopup()->setCurrentIndex(pane->commandTypePopup()->findData(c.command));
        pane->channelField()->setValue(c.channel);
        pane->data1Field()->setValue(c.data1);
        pane->followsValue1Check()->setChecked(c.follows1);
        pane->data2Field()->setValue(c.data2);
        pane->followsValue2Check()->setChecked(false);
        pane->modeRadios()->button(VNLMIDIActionEditorView::kCustomMode)->click();
        const auto* stored = dynamic_cast<const app::VNLMIDIAction*>(control(0, 0)->action());
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->midiMode(), app::VNLMIDIAction::kCustomMode);
        const auto bytes = stored->message();
        EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), c.message);
        EXPECT_EQ(pane->data2Controls()->isVisibleTo(pane), c.data2Shown);
        EXPECT_EQ(pane->allChannelControls()->isVisibleTo(pane), c.channelShown);
        if (c.follows1) {
            EXPECT_FALSE(pane->data1Field()->isEnabled());
        }
    }
    // Reloading shows the stored message; "none" deletes the action.
    controller->handleVNLControl(1, 0);
    controller->handleVNLControl(0, 0);
    EXPECT_EQ(pane->commandTypePopup()->currentData().toInt(), 0xFA);
    // Choosing no mode removes the action from the control.
    pane->modeRadios()->button(VNLMIDIActionEditorView::kNoMode)->click();
    EXPECT_EQ(control(0, 0)->action(), nullptr);
}

TEST_F(ActionPanesTest, ANumberEnteredIsOneUndoEntry) {
    selectPlainButton();
    auto* pane = paneOf<VNLMIDIActionEditorView>(*inspector);
    ASSERT_NE(pane, nullptr);
    pane->commandTypePopup()->setCurrentIndex(pane->commandTypePopup()->findData(0xB0));
    pane->modeRadios()->button(VNLMIDIActionEditorView::kCustomMode)->click();
    // Returns data1 of the stored message, or -1 when M1 holds no MIDI action.
    const auto data1 = [&] {
        const auto* stored = dynamic_cast<const app::VNLMIDIAction*>(control(0, 0)->action());
        return stored ? stored->message()[1] : -1;
    };
    const int before = data1();

    // Typed and entered, then the focus moves on: the field reports twice.
    pane->data1Field()->setValue(before + 5);
    // Two editingFinished signals for one value must leave a single undo entry, so one undo
    // restores the old data1 in both the model and the field.
    emit pane->data1Field()->editingFinished();
    emit pane->data1Field()->editingFinished();
    ASSERT_EQ(data1(), before + 5);
    controller->undoManager().undo();
    EXPECT_EQ(data1(), before);
    EXPECT_EQ(pane->data1Field()->value(), before);
}

TEST_F(ActionPanesTest, ATrackballsAxesHaveTheirOwnMessages) {
    controller->hardwareControlChangeForGroup(11, 0, 0, 1);
    auto* pane = paneOf<VNLMIDIActionEditorView>(*inspector);
    ASSERT_NE(pane, nullptr);
    ASSERT_NE(pane->currentAxisRadios(), nullptr);
    pane->commandTypePopup()->setCurrentIndex(pane->commandTypePopup()->findData(0xB0));
    pane->channelField()->setValue(2);
    pane->data1Field()->setValue(10);
    pane->modeRadios()->button(VNLMIDIActionEditorView::kCustomMode)->click();
    // Switching to the second axis keeps the first axis's message; only the data1 entered
    // afterwards goes into the second.
    pane->currentAxisRadios()->button(1)->click();
    pane->data1Field()->setValue(11);
    emit pane->data1Field()->editingFinished();
    const auto* stored =
        dynamic_cast<const app::VNL4WayMIDIAction*>(model().controlForKeyset(0, 0, 11, 0)->action());
    ASSERT_NE(stored, nullptr);
    const auto horizontal = stored->messageForAxis(0);
    const auto vertical = stored->messageForAxis(1);
    // Each axis stores a three-byte message of its own, with data1 10 for axis 0 and 11 for axis
    // 1.
    ASSERT_EQ(horizontal.size(), 3u);
    ASSERT_EQ(vertical.size(), 3u);
    EXPECT_EQ(horizontal[1], 10);
    EXPECT_EQ(vertical[1], 11);
}

}  // namespace
}  // namespace vnl::inspector::test
