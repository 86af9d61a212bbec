// The emulation panes: the emulated group and control a button, encoder or
// fader plays, the jog wheel's speed in mode C and the emulated displays;
// group menus and titles follow the keyset's emulation mode.

#include <QComboBox>
#include <QSpinBox>

#include "VNLCommon/ControlGroups.h"
#include "VNLCommon/MessageCodes.h"
#include "app/inspector/VNLEmulationActionEditorView.h"
#include "app/inspector/VNLEmulationJogActionEditorView.h"
#include "app/inspector/VNLLCDDisplayEmulationActionEditorView.h"
#include "app/inspector/VNLTimecodeDisplayEmulationActionEditorView.h"
#include "app/model/VNLActionTypes.h"
#include "app/model/VNLEmulationAction.h"
#include "app/model/VNLJogEmulationAction.h"
#include "app/model/VNLKeyset.h"
#include "app/model/VNLLCDDisplayEmulationAction.h"
#include "tests/app/inspector/InspectorFixture.h"

namespace vnl::inspector::test {
namespace {

using common::ControlGroup;

// The timecode display group cast to the int64 type handleDisplay takes.
constexpr auto kTimecodeDisplays = static_cast<std::int64_t>(common::DisplayGroup::Timecode);

class EmulationPanesTest : public InspectorFixture {
  protected:
    // Sets the keyset's emulation mode and posts the change the panes listen for.
    void emulate(std::uint64_t mode) {
        model().selectedKeyset()->setEmulationMode(mode);
        notifications.post(shell::notification::VNLEmulChg{}, this);
    }

    template <typename Pane>
    Pane* pane() {
        VNLEditorView* view = inspector->shownEditorView();
        return view ? view->findChild<Pane*>() : nullptr;
    }

    void select(ControlGroup group, std::uint32_t index) {
        selectData(static_cast<std::uint32_t>(group), index);
    }

    // Null when there is no such control or its action is not an emulation action.
    const app::VNLEmulationAction* stored(ControlGroup group, std::uint32_t index) {
        const app::VNLControl* control =
            model().controlForKeyset(0, 0, static_cast<std::int64_t>(group), index);
        return control ? dynamic_cast<const app::VNLEmulationAction*>(control->action()) : nullptr;
    }

    // Finds the item by its group number in the item data, not by its row; setCurrentIndex does
    // not emit activated, so it is emitted here as a user choice would. A failed assert returns
    // only from this helper.
    void chooseGroup(VNLEmulationActionEditorView* pane, std::int64_t group) {
        QComboBox* popup = pane->emulatedGroupPopup();
        const int item = popup->findData(QVariant::fromValue(group));
        ASSERT_GE(item, 0) << group;
        popup->setCurrentIndex(item);
        emit popup->activated(item);
    }
};

TEST_F(EmulationPanesTest, TheButtonGroupMenuFollowsTheEmulationMode) {
    emulate(1);
    select(ControlGroup::MKeys, 0);
    auto* button = pane<VNLEmulationActionEditorView>();
    ASSERT_NE(button, nullptr);
    // In mode 1 the menu holds 21 groups, starting with "Transport".
    EXPECT_EQ(button->emulatedGroupPopup()->count(), 21);
    EXPECT_EQ(button->emulatedGroupPopup()->itemText(0), "Transport");
    emulate(3);
    select(ControlGroup::MKeys, 1);
    // Mode 3 gives 22 groups once a control is taken up again.
    EXPECT_EQ(button->emulatedGroupPopup()->count(), 22);
    emulate(0);
    select(ControlGroup::MKeys, 0);
    EXPECT_EQ(button->emulatedGroupPopup()->count(), 22) << "mode 0 keeps the menu it had";
}

TEST_F(EmulationPanesTest, NumbersAreClampedToTheGroupAndNamesComeFromTheGroupsMenu) {
    emulate(3);
    select(ControlGroup::MKeys, 1);
    auto* button = pane<VNLEmulationActionEditorView>();
    ASSERT_NE(button, nullptr);
    QSpinBox* number = button->emulatedControlNumberField();

    // Each row: group chosen, number typed, number shown, control stored. The field is limited by
    // the group (9 for group 20, 8 for group 16) and starts at 1, while the stored control starts
    // at 0, e.g. 12 typed in group 20 shows 9 and stores 8; 0 typed in group 16 shows 1 and stores
    // 0.
    const struct {
        std::int64_t group;
        int typed;
        int shown;
        std::int64_t control;
    } numbers[] = {{20, 12, 9, 8}, {16, 12, 8, 7}, {16, 0, 1, 0}};
    for (const auto& n : numbers) {
        chooseGroup(button, n.group);
        // Choosing a group switches emulation on and offers the number field, not the name menu.
        EXPECT_TRUE(button->emulationCheckBox()->isChecked());
        EXPECT_FALSE(button->controlNumberEnabler()->isHidden());
        EXPECT_TRUE(button->controlNameEnabler()->isHidden());
        number->setValue(n.typed);
        EXPECT_EQ(number->value(), n.shown) << n.group << " " << n.typed;
        const auto* action = stored(ControlGroup::MKeys, 1);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->emulatedGroup(), n.group);
        EXPECT_EQ(action->emulatedControl(), n.control) << n.group << " " << n.typed;
    }

    // Group 21 offers its controls by name instead: two entries, the second "shuttle", with
    // control 0 stored and shown as a name.
    chooseGroup(button, 21);
    ASSERT_FALSE(button->controlNameEnabler()->isHidden());
    EXPECT_TRUE(button->controlNumberEnabler()->isHidden());
    ASSERT_EQ(button->emulatedControlPopUp()->count(), 2);
    EXPECT_EQ(button->emulatedControlPopUp()->itemText(1), "shuttle");
    EXPECT_EQ(stored(ControlGroup::MKeys, 1)->emulatedControl(), 0);
    EXPECT_TRUE(stored(ControlGroup::MKeys, 1)->displayControlAsName());

    // Group 6 hides both fields, storing control 0 as the only control of its group.
    chooseGroup(button, 6);
    EXPECT_TRUE(button->controlNameEnabler()->isHidden());
    EXPECT_TRUE(button->controlNumberEnabler()->isHidden());
    EXPECT_EQ(stored(ControlGroup::MKeys, 1)->emulatedControl(), 0);
    EXPECT_TRUE(stored(ControlGroup::MKeys, 1)->onlyControlInGroup());

    select(ControlGroup::MKeys, 0);
    select(ControlGroup::MKeys, 1);
    EXPECT_EQ(button->emulatedGroupPopup()->currentData().toLongLong(), 6) << "reload";

    // Unchecking removes the action and puts the menu back on its first group.
    button->emulationCheckBox()->click();
    EXPECT_EQ(stored(ControlGroup::MKeys, 1), nullptr);
    EXPECT_EQ(button->emulatedGroupPopup()->currentText(), "Transport");
    EXPECT_FALSE(button->emulationCheckBox()->isChecked());
}

TEST_F(EmulationPanesTest, FaderActionsAreNeverTheOnlyControlOfTheirGroup) {
    emulate(1);
    select(ControlGroup::Faders, 0);
    auto* fader = pane<VNLEmulationActionEditorView>();
    ASSERT_NE(fader, nullptr);
    ASSERT_EQ(fader->actionType(), app::ActionType::FaderEmulation);
    chooseGroup(fader, 2);
    const auto* action = stored(ControlGroup::Faders, 0);
    ASSERT_NE(action, nullptr);
    // A fader keeps onlyControlInGroup false for group 2.
    EXPECT_FALSE(action->onlyControlInGroup());
    chooseGroup(fader, 0);
    fader->emulatedControlNumberField()->setValue(12);
    // Group 0 holds a typed 12 at 8 stored, i.e. 9 shown.
    EXPECT_EQ(stored(ControlGroup::Faders, 0)->emulatedControl(), 8);
}

TEST_F(EmulationPanesTest, TheJogSpeedOnlyInModeC) {
    emulate(1);
    select(ControlGroup::Transport, 5);
    auto* jog = pane<VNLEmulationJogActionEditorView>();
    ASSERT_NE(jog, nullptr);
    // Outside mode C the speed controls are hidden, yet moving the slider still stores an action.
    EXPECT_TRUE(jog->modeCControlContainer()->isHidden());
    jog->modeCSpeedSlider()->setValue(7);
    const auto* action =
        dynamic_cast<const app::VNLJogEmulationAction*>(stored(ControlGroup::Transport, 5));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->jogSpeed(), 1u) << "speed 1 outside mode C";

    emulate(3);
    // Mode 3 shows the speed controls, and the slider's value is stored as set.
    EXPECT_FALSE(jog->modeCControlContainer()->isHidden());
    jog->modeCSpeedSlider()->setValue(4);
    action = dynamic_cast<const app::VNLJogEmulationAction*>(stored(ControlGroup::Transport, 5));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->jogSpeed(), 4u);
}

TEST_F(EmulationPanesTest, EmulatedDisplays) {
    for (const auto& [mode, letter] :
         {std::pair{0, "B"}, std::pair{1, "A"}, std::pair{2, "B"}, std::pair{3, "B"}}) {
        emulate(static_cast<std::uint64_t>(mode));
        controller->handleDisplay(0, kTimecodeDisplays);
        auto* timecode = pane<VNLTimecodeDisplayEmulationActionEditorView>();
        ASSERT_NE(timecode, nullptr);
        EXPECT_EQ(timecode->emulationCheckBox()->text(),
                  QString("Emulation Mode %1 Timecode Display").arg(letter));
    }
    // Checking the box stores a timecode display emulation.
    pane<VNLTimecodeDisplayEmulationActionEditorView>()->emulationCheckBox()->click();
    ASSERT_NE(inspector->theControl()->action(), nullptr);
    EXPECT_EQ(inspector->theControl()->action()->actionType(),
              app::ActionType::TimecodeDisplayEmulation);

    controller->handleDisplay(0, 0);
    auto* line = pane<VNLLCDDisplayEmulationActionEditorView>();
    ASSERT_NE(line, nullptr);
    QComboBox* source = line->emulationPopup();
    // Choosing entry 1 checks matrix button 1 and stores kLine2 as the source; clicking button 0
    // then removes the action.
    source->setCurrentIndex(1);
    emit source->activated(1);
    EXPECT_EQ(line->emulationMatrix()->checkedId(), 1);
    const auto* stored =
        dynamic_cast<const app::VNLDisplayEmulationAction*>(inspector->theControl()->action());
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->displaySource(), app::VNLDisplayEmulationAction::kLine2);
    line->emulationMatrix()->button(0)->click();
    EXPECT_EQ(inspector->theControl()->action(), nullptr);
}

}  // namespace
}  // namespace vnl::inspector::test
