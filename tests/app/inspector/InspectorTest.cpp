// The inspector panel: taking up controls and displays, the edits it posts,
// the tab rule and locking.

#include <QAbstractButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QWindow>

#include "VNLCommon/MessageCodes.h"
#include "app/inspector/VNLEmulationActionEditorView.h"
#include "app/inspector/VNLSpecialActionEditorView.h"
#include "app/model/VNLActionTypes.h"
#include "app/model/VNLKeyset.h"
#include "app/model/VNLMultiColorButtonControl.h"
#include "app/model/VNLSpecialAction.h"
#include "app/surface/kit/CellMatrix.h"
#include "tests/app/inspector/InspectorFixture.h"

namespace vnl::inspector::test {
namespace {

using namespace common::message;
namespace notification = shell::notification;

// Finds the special-action pane nested anywhere inside an editor view; the result is null when the
// view is null or holds no such pane.
VNLSpecialActionEditorView* specialPane(VNLEditorView* view) {
    return view ? view->findChild<VNLSpecialActionEditorView*>() : nullptr;
}

class InspectorTest : public InspectorFixture {};

TEST_F(InspectorTest, TakesUpTheSelectedControlWithItsEditorViewAndDescription) {
    // The action is cleared first, so the description shows the no-action text and the delete
    // button is greyed.
    control(0, 2)->setAction(nullptr);
    controller->handleVNLControl(2, 0);  // M3
    EXPECT_EQ(inspector->panel().windowTitle(), "Inspector: M3 (Default Layer 1)");
    EXPECT_EQ(inspector->selectedEditor(), app::ControlType::Button);
    EXPECT_EQ(inspector->shownEditorView()->actionDescriptorField()->text(), "No Action Assigned");
    EXPECT_FALSE(inspector->deleteActionButton()->isEnabled());

    // Switching layer re-titles the panel while the same control stays taken up; layer index 1 is
    // shown as Layer 2.
    controller->handleVNLLayerSelector(1);
    EXPECT_EQ(inspector->panel().windowTitle(), "Inspector: M3 (Default Layer 2)");

    // A display: the display variants and the display's text.
    controller->handleDisplay(0, 0);
    EXPECT_TRUE(inspector->controlIsADisplay());
    EXPECT_EQ(inspector->selectedEditor(), app::ControlType::LCDDisplay);
}

// A slider sets what only some kinds of control have; for every other
// control it is greyed, and nothing is set through it.
TEST_F(InspectorTest, EachSliderIsLiveOnlyForTheControlsThatHaveItsSetting) {
    // Each row names a control by group and index, and whether it should enable the brightness and
    // the jog-sensitivity sliders; only the trackball (11, 0) enables brightness and only the jog
    // wheel (1, 5) enables sensitivity.
    const struct {
        const char* what;
        std::uint32_t group;
        std::uint32_t index;
        bool brightness;
        bool jog;
    } cases[] = {
        {"a button", 0, 0, false, false},
        {"the jog wheel", 1, 5, false, true},
        {"the shuttle ring", 1, 6, false, false},
        {"a trackball", 11, 0, true, false},
        {"a trackball's ring", 12, 0, false, false},
    };
    // Before any control is taken up, both sliders start greyed.
    EXPECT_FALSE(inspector->brightnessSlider()->isEnabled()) << "nothing taken up yet";
    EXPECT_FALSE(inspector->sensitivitySlider()->isEnabled()) << "nothing taken up yet";
    for (const auto& c : cases) {
        // The selection is posted straight to the notification center, not sent through the
        // controller, so the inspector must take the control up from the notification alone.
        notifications.post(
            notification::VNLSelectionChange{.controlObject = control(c.group, c.index)}, this);
        ASSERT_EQ(inspector->theControl(), control(c.group, c.index)) << c.what;
        EXPECT_EQ(inspector->brightnessSlider()->isEnabled(), c.brightness) << c.what;
        EXPECT_EQ(inspector->sensitivitySlider()->isEnabled(), c.jog) << c.what;
        // The unit has no joystick.
        EXPECT_FALSE(inspector->joystickSensitivitySlider()->isEnabled()) << c.what;
    }
    // A display is taken up through handleDisplay, and neither slider applies to it.
    controller->handleDisplay(0, 0);
    EXPECT_FALSE(inspector->brightnessSlider()->isEnabled()) << "a display";
    EXPECT_FALSE(inspector->sensitivitySlider()->isEnabled()) << "a display";

    // Locked and unlocked again: each slider as its control has it.
    notifications.post(notification::VNLSelectionChange{.controlObject = control(1, 5)}, this);
    // Locking greys the sensitivity slider even for the jog wheel, and unlocking enables it again;
    // brightness stays off in both states because the jog wheel has no brightness setting.
    for (const bool locked : {true, false}) {
        inspector->panel().setLocked(locked);
        EXPECT_EQ(inspector->sensitivitySlider()->isEnabled(), !locked);
        EXPECT_FALSE(inspector->brightnessSlider()->isEnabled());
    }
}

TEST_F(InspectorTest, ADescriptionsBarSeparatedPartsAreLines) {
    VNLEditorView* view = inspector->editorView(0);
    // A bar with spaces around it becomes a line break and the spaces are dropped; the bare bar in
    // "a|b" stays as text.
    view->setActionDescriptor("Key Sequence: | a b");
    EXPECT_EQ(view->actionDescriptorField()->text(), "Key Sequence:\na b");
    view->setActionDescriptor("a|b");
    EXPECT_EQ(view->actionDescriptorField()->text(), "a|b");
}

TEST_F(InspectorTest, EditorViewsByControlTypeKeepThePreviousForUnknownTypes) {
    // Types 12 and 13 match no editor view: 12 leaves the initial Button view shown, and after Jog
    // is chosen 13 leaves Jog selected.
    inspector->setEditor(12);
    EXPECT_EQ(inspector->shownEditorView(), inspector->editorView(app::ControlType::Button));
    inspector->setEditor(app::ControlType::Jog);
    inspector->setEditor(13);
    EXPECT_EQ(inspector->selectedEditor(), app::ControlType::Jog);
}

TEST_F(InspectorTest, ASpecialModeIsInsertedAsACopyAndNoneDeletesIt) {
    // Button index 1 in the controller's numbering is control(0, 1) in the model, which the checks
    // below read.
    controller->handleVNLControl(1, 0);  // M2
    VNLSpecialActionEditorView* pane = specialPane(inspector->shownEditorView());
    ASSERT_NE(pane, nullptr);
    // Choosing mode 5 sends an insert to the driver; waitFor holds the test until that message has
    // arrived.
    pane->modeRadios()->button(5)->click();
    ASSERT_TRUE(driver.waitFor(kInsertAction));
    const auto* stored = dynamic_cast<const app::VNLSpecialAction*>(control(0, 1)->action());
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->actionType(), app::ActionType::ButtonSpecial);
    EXPECT_EQ(stored->mode(), 5);
    // The stored action is a different object from the one the inspector edits, so changes to the
    // inspector's copy don't reach the model directly.
    EXPECT_NE(static_cast<const app::VNLAction*>(stored), inspector->editedAction().action());
    EXPECT_EQ(inspector->shownEditorView()->actionDescriptorField()->text(), "Layer 2 Selector");
    EXPECT_TRUE(inspector->deleteActionButton()->isEnabled());

    // A second choice changes the container's copy; the model changes only
    // through the reported edit.
    pane->modeRadios()->button(6)->click();
    // The mode-6 check runs only after the driver has seen another insert.
    ASSERT_TRUE(driver.waitFor(kInsertAction, 2));
    EXPECT_EQ(dynamic_cast<const app::VNLSpecialAction*>(control(0, 1)->action())->mode(), 6);

    // Watching starts before the click, so the delete posted by mode 0 is recorded.
    auto& deletes = watch<notification::VNLDeleteAction>();
    // Mode 0 is the none choice: it posts one delete instead of an insert, empties the control and
    // greys the delete button.
    pane->modeRadios()->button(0)->click();
    EXPECT_EQ(deletes.size(), 1u);
    EXPECT_EQ(control(0, 1)->action(), nullptr);
    EXPECT_FALSE(inspector->deleteActionButton()->isEnabled());
}

TEST_F(InspectorTest, ReselectingWithoutRefreshKeepsThePanesState) {
    // Button index 3 takes up control(0, 3), the same control the remote selection below names.
    controller->handleVNLControl(3, 0);
    VNLSpecialActionEditorView* pane = specialPane(inspector->shownEditorView());
    pane->modeRadios()->button(4)->click();
    const app::VNLAction* held = inspector->editedAction().action();
    inspector->userNameField()->setText("changed");
    // A remote selection of the control already shown keeps the edited action object, but the
    // typed name is not kept in the name field.
    notifications.post(notification::VNLRemoteSelectionChange{.controlObject = control(0, 3)},
                       this);
    EXPECT_EQ(inspector->editedAction().action(), held);
    EXPECT_EQ(inspector->userNameField()->text(), "");
}

TEST_F(InspectorTest, EveryEditCarriesTheCopyFlag) {
    controller->handleVNLControl(0, 0);
    auto& latch = watch<notification::VNLLatchChange>();
    auto& names = watch<notification::VNLUserNameChange>();
    // The all-layers box is checked before the edits, and each edit posted afterwards carries it
    // as copyToLayers.
    inspector->allLayersCopyCheckbox()->setChecked(true);
    inspector->shownEditorView()->latchedCheckbox()->click();
    inspector->notifyOfUserNameChange("Play");
    ASSERT_EQ(latch.size(), 1u);
    EXPECT_TRUE(latch[0].copyToLayers);
    EXPECT_TRUE(latch[0].latched);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(names[0].copyToLayers);
    EXPECT_TRUE(driver.waitFor(kControlUserName, 4));
    // The copy has reached the other layers: the control on layer 3 is latched as well.
    EXPECT_TRUE(control(0, 0, 3)->latched());
}

// One picker for both colours of a multi-colour button: its selector says
// which colour it shows and edits; showing a colour edits nothing.
TEST_F(InspectorTest, AMultiColourButtonsColoursAreEditedInThePicker) {
    constexpr std::uint32_t kLcdButtons = 23;
    // The reference dynamic_cast throws std::bad_cast, which fails the test, if the control at
    // group 23, index 2 is not a multi-colour button.
    auto& key = dynamic_cast<app::VNLMultiColorButtonControl&>(*control(kLcdButtons, 2));
    key.setOnColor(0x30);   // red
    key.setOffColor(0x0C);  // green
    selectData(kLcdButtons, 2);
    ASSERT_EQ(inspector->selectedEditor(), app::ControlType::MultiColorButton);
    VNLEditorView& view = *inspector->shownEditorView();
    surface::cpkr_ColorPickerController* picker = view.hiResColorEditor();
    ASSERT_NE(picker, nullptr);
    ASSERT_NE(view.onOffColorMatrix(), nullptr);
    // The single picker takes the place of separate on and off editors, so both of those are null.
    EXPECT_EQ(view.onColorEditor(), nullptr);
    EXPECT_EQ(view.offColorEditor(), nullptr);
    // The picker starts on the on colour.
    EXPECT_EQ(picker->sixBitColor(), 0x30);

    auto& onPosts = watch<notification::VNLColorChange>();
    auto& offPosts = watch<notification::VNLOffColorChange>();
    // Choosing the off tag only shows the off colour; nothing is posted, as the post counts
    // checked later prove.
    view.onOffColorMatrix()->button(VNLEditorView::kOffColorTag)->click();
    EXPECT_EQ(picker->sixBitColor(), 0x0C);
    EXPECT_EQ(inspector->currentStateColor(), VNLEditorView::kOffColorTag);

    // Row 3, column 3 of the grid: palette index 51, full blue.
    picker->matrix()->cellAt(3, 3)->click();
    // The cell click posts exactly one off-colour change, and the driver then receives the
    // off-colour message.
    ASSERT_EQ(offPosts.size(), 1u);
    EXPECT_EQ(offPosts[0].color, 0x03);
    ASSERT_TRUE(driver.waitFor(kControlOffColor));
    EXPECT_EQ(key.offColor(), 0x03);
    EXPECT_EQ(picker->sixBitColor(), 0x03);

    view.onOffColorMatrix()->button(VNLEditorView::kOnColorTag)->click();
    EXPECT_EQ(picker->sixBitColor(), 0x30);
    // Moving the slider while the on tag is shown changes only the on colour: the off colour stays
    // 0x03 and no second off post appears.
    picker->slider()->setValue(15);  // white
    ASSERT_EQ(onPosts.size(), 1u);
    EXPECT_EQ(onPosts[0].color, 0x3F);
    ASSERT_TRUE(driver.waitFor(kControlColor));
    EXPECT_EQ(key.onColor(), 0x3F);
    EXPECT_EQ(key.offColor(), 0x03);
    EXPECT_EQ(offPosts.size(), 1u);

    // Another key shows its own on colour at once.
    dynamic_cast<app::VNLMultiColorButtonControl&>(*control(kLcdButtons, 5)).setOnColor(0x00);
    // Selecting a second key loads that key's on colour into the picker without posting a change.
    selectData(kLcdButtons, 5);
    EXPECT_EQ(picker->sixBitColor(), 0x00);
    EXPECT_EQ(onPosts.size(), 1u);
}

// A tool window of the main window, never above everything: the window
// manager then keeps every dialog above it. It opens beside the picture and
// its place is kept.
TEST_F(InspectorTest, BelongsToTheMainWindowAndOpensBesideIt) {
    QWidget& panel = inspector->panel();
    ASSERT_NE(panel.windowHandle(), nullptr);
    // The transient parent is the main window's handle, which makes the panel a tool window of the
    // main window.
    EXPECT_EQ(panel.windowHandle()->transientParent(), window->windowHandle());
    EXPECT_FALSE(panel.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(panel.isVisible());
    // Overlap counts as a failure only when both frames fit side by side on the screen; on a
    // narrower screen the check is skipped.
    if (panel.frameGeometry().width() + window->frameGeometry().width() <
        panel.screen()->availableGeometry().width()) {
        EXPECT_FALSE(panel.frameGeometry().intersects(window->frameGeometry()))
            << "the screen has room beside the picture";
    }

    // Hiding stores the position under the defaults key as "x y", here "23 400".
    panel.move(23, 400);
    panel.hide();
    const auto stored = defaults->value("NSWindow Frame VNLInsPos");
    ASSERT_TRUE(stored && stored->string());
    EXPECT_EQ(*stored->string(), "23 400");
}

TEST_F(InspectorTest, TheEmulationTabSaysWhyItHasNothingToEdit) {
    controller->handleVNLControl(0, 0);
    // Emulation menu choice 0 leaves the keyset without a mode, so the tab shows the notice and
    // the pane is disabled.
    controller->handleEmulationMenu(0);
    VNLEditorView* view = inspector->shownEditorView();
    view->editorTabs()->setCurrentIndex(view->editorTabs()->indexOfIdentifier("EMUL"));
    EXPECT_EQ(view->editorTabs()->currentIdentifier(), "EMUL") << "the tab opens";
    QLabel* notice = view->emulationNotice();
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->isHidden());
    EXPECT_TRUE(notice->text().contains("no emulation mode"));
    EXPECT_TRUE(notice->text().contains("Keyset \u25b8 Emulation"));
    auto* pane = view->findChild<VNLEmulationActionEditorView*>();
    ASSERT_NE(pane, nullptr);
    EXPECT_FALSE(pane->isEnabled());

    // A mode chosen from the menu opens the pane.
    controller->handleEmulationMenu(1);
    EXPECT_TRUE(notice->isHidden());
    EXPECT_TRUE(pane->isEnabled());
    // Mode C: a button, not an encoder.
    controller->handleEmulationMenu(3);
    EXPECT_TRUE(notice->isHidden());
    // A hardware change in group 3 shows that control's editor view, an encoder here, whose notice
    // limits emulation to buttons and jog wheels and whose pane stays disabled.
    controller->hardwareControlChangeForGroup(3, 0, 0, 1);
    VNLEditorView* encoder = inspector->shownEditorView();
    EXPECT_TRUE(encoder->emulationNotice()->text().contains("buttons and jog wheels only"));
    EXPECT_FALSE(encoder->findChild<VNLEmulationActionEditorView*>()->isEnabled());
}

TEST_F(InspectorTest, LockingDisablesEveryNestedWidgetOfAPane) {
    controller->handleVNLControl(0, 0);
    VNLSpecialActionEditorView* pane = specialPane(inspector->shownEditorView());
    // Locking reaches the radios nested inside the special pane and the name field; unlocking
    // enables them again.
    controller->setKeysetLockState(true);
    for (QAbstractButton* radio : pane->modeRadios()->buttons()) {
        EXPECT_FALSE(radio->isEnabled());
    }
    EXPECT_FALSE(inspector->userNameField()->isEnabled());
    controller->setKeysetLockState(false);
    EXPECT_TRUE(pane->modeRadios()->buttons().front()->isEnabled());
}

TEST_F(InspectorTest, ADeletedKeysetsControlIsNoLongerEdited) {
    // A second keyset is added and selected, so the control taken up belongs to keyset 1.
    model().addKeysetWithName("Other", plist::fourCCFromString("Othr"));
    controller->setSelectedKeyset(1);
    controller->handleVNLControl(0, 0);
    ASSERT_NE(inspector->theControl(), nullptr);
    controller->undoableDeleteKeyset(1, "Delete Keyset");
    // The controller selected keyset 0: the inspector follows it.
    EXPECT_EQ(inspector->theControl(), model().controlForKeyset(0, 0, 0, 0));
}

}  // namespace
}  // namespace vnl::inspector::test
