// The display panes: user text of an LCD line, the lines of a high-resolution
// LCD button, control names, icons and the LCD button's MIDI label. Each edit
// is a display edit the controller stores and sends ('IDAc'); taking the
// display up again shows what was stored.

#include <QLineEdit>
#include <QRadioButton>

#include "VNLCommon/ControlGroups.h"
#include "VNLCommon/MessageCodes.h"
#include "app/inspector/TEsselLCDButtonDisplayIconActionEditorView.h"
#include "app/inspector/TesselButtonDisplayMidiEmulationActionEditorView.h"
#include "app/inspector/TesselLCDButtonDisplayTextActionEditorView.h"
#include "app/inspector/VNLDisplayControlNameActionEditorView.h"
#include "app/inspector/VNLLCDDisplayTextActionEditorView.h"
#include "app/model/TesselButtonDisplayMidiEmulationAction.h"
#include "app/model/TesselHiResLCDButtonDisplayTextAction.h"
#include "app/model/TesselLCDButtonDisplayIconAction.h"
#include "app/model/VNLActionTypes.h"
#include "app/model/VNLKeyset.h"
#include "app/model/VNLLanternTesselKyLCDDisplayButtonNameAction.h"
#include "tests/app/inspector/InspectorFixture.h"

namespace vnl::inspector::test {
namespace {

using common::message::kInsertDisplayAction;

// Display groups cast to the int64 type that handleDisplay takes.
constexpr auto kMainLCD = static_cast<std::int64_t>(common::DisplayGroup::MainLCD);
constexpr auto kKDWButtons = static_cast<std::int64_t>(common::DisplayGroup::KDWLCDButtons);
constexpr auto kKyLines = static_cast<std::int64_t>(common::DisplayGroup::KyLines);

class DisplayPanesTest : public InspectorFixture {
  protected:
    template <typename Pane>
    Pane* pane() {
        VNLEditorView* view = inspector->shownEditorView();
        return view ? view->findChild<Pane*>() : nullptr;
    }

    // The display taken up afresh, after another one.
    void takeUp(std::int64_t display, std::int64_t group) {
        controller->handleDisplay(display == 0 ? 1 : 0, group);
        controller->handleDisplay(display, group);
    }

    // Null when no control is taken up or it holds no action.
    const app::VNLAction* storedAction() {
        const app::VNLControl* display = inspector->theControl();
        return display ? display->action() : nullptr;
    }

    // Acts as a user's edit: QLineEdit::setText clears the modified flag and does not emit
    // editingFinished, so both are set or emitted here.
    void type(QLineEdit* field, const QString& text) {
        field->setText(text);
        field->setModified(true);
        emit field->editingFinished();
    }

    // click() emits the clicked and toggled signals a real click would, so the group reacts as it
    // does to the user.
    void click(QButtonGroup* group, int id) { group->button(id)->click(); }
};

TEST_F(DisplayPanesTest, TypingSwitchesTheLineTextOnAndTheBoxOffRemovesIt) {
    takeUp(0, kMainLCD);
    auto* text = pane<VNLLCDDisplayTextActionEditorView>();
    ASSERT_NE(text, nullptr);
    // A display with no action shows the box off.
    EXPECT_FALSE(text->textCheckBox()->isChecked());
    auto& deletes = watch<shell::notification::VNLDeleteDisplayAction>();

    type(text->textField(), "HELLO");
    ASSERT_TRUE(driver.waitFor(kInsertDisplayAction));
    ASSERT_NE(storedAction(), nullptr);
    EXPECT_EQ(storedAction()->actionType(), app::ActionType::LCDDisplayText);
    EXPECT_EQ(storedAction()->text(), "HELLO");

    takeUp(0, kMainLCD);
    text = pane<VNLLCDDisplayTextActionEditorView>();
    EXPECT_TRUE(text->textCheckBox()->isChecked());
    EXPECT_EQ(text->textField()->text(), "HELLO");

    // Turning the box off posts one delete and leaves the display without an action.
    text->textCheckBox()->click();
    EXPECT_EQ(deletes.size(), 1u);
    EXPECT_EQ(storedAction(), nullptr);
}

TEST_F(DisplayPanesTest, NamesPanesMakeTheirNameFunctions) {
    takeUp(0, kMainLCD);
    const QList<VNLDisplayControlNameActionEditorView*> panes =
        inspector->shownEditorView()->findChildren<VNLDisplayControlNameActionEditorView*>();
    // The main LCD shows two name panes, each with its own action type.
    ASSERT_EQ(panes.size(), 2);
    for (VNLDisplayControlNameActionEditorView* names : panes) {
        names->encoderNamesCheckBox()->click();
        // The display holds a single action, so after each click it has the type of the pane just
        // clicked.
        ASSERT_NE(storedAction(), nullptr);
        EXPECT_EQ(storedAction()->actionType(), names->actionType());
        takeUp(0, kMainLCD);
        EXPECT_TRUE(names->encoderNamesCheckBox()->isChecked());
    }

    takeUp(0, kKyLines);
    auto* line = pane<VNLDisplayControlNameActionEditorView>();
    ASSERT_NE(line, nullptr);
    ASSERT_NE(line->modeRadioGroup(), nullptr);
    // No box is clicked first: choosing mode 1 alone creates the name action.
    click(line->modeRadioGroup(), 1);
    const auto* stored =
        dynamic_cast<const app::VNLLanternTesselKyLCDDisplayButtonNameAction*>(storedAction());
    ASSERT_NE(stored, nullptr) << "choosing a mode switches the names on";
    EXPECT_EQ(stored->lcdDisplayMode(), 1);
    takeUp(0, kKyLines);
    EXPECT_EQ(line->modeRadioGroup()->checkedId(), 1);
}

TEST_F(DisplayPanesTest, HighResolutionLinesFollowTheLineCount) {
    takeUp(0, kKDWButtons);
    ASSERT_EQ(inspector->selectedEditor(), app::ControlType::LCDButtonDisplay);
    auto* text = pane<TesselLCDButtonDisplayTextActionEditorView>();
    ASSERT_NE(text, nullptr);
    // Count id 0 means no lines, so no line field is shown.
    EXPECT_EQ(text->lineCountMatrix()->checkedId(), 0);
    EXPECT_TRUE(text->lineText(0)->isHidden());

    // Id 3 shows line fields 0 to 2 and hides field 3, with a limit of eight characters per line.
    click(text->lineCountMatrix(), 3);
    EXPECT_EQ(text->lineCountLabel()->text(), "Up to 8 characters per line allowed");
    for (std::size_t line = 0; line < 4; ++line) {
        EXPECT_EQ(text->lineText(line)->isHidden(), line >= 3) << line;
    }
    text->lineText(2)->setText("third");
    type(text->lineText(0), "one");
    // Eight UTF-16 units a line: the emoji (two units) does not fit after seven letters.
    type(text->lineText(1), QString::fromUtf8("abcdefg\xF0\x9F\x98\x80"));
    const auto* stored =
        dynamic_cast<const app::TesselHiResLCDButtonDisplayTextAction*>(storedAction());
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->lineCount(), 3u);
    EXPECT_EQ(stored->text(), "one\nabcdefg\nthird");

    // Lowering the count to 2 stores the text again with two lines only.
    click(text->lineCountMatrix(), 2);
    stored = dynamic_cast<const app::TesselHiResLCDButtonDisplayTextAction*>(storedAction());
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->text(), "one\nabcdefg") << "lines past the count are left out";

    takeUp(0, kKDWButtons);
    EXPECT_EQ(text->lineCountMatrix()->checkedId(), 2);
    EXPECT_EQ(text->lineText(1)->text(), "abcdefg");
    EXPECT_TRUE(text->lineText(2)->isHidden());

    // Id 0 removes the action, and a reload then shows no lines and an empty label.
    click(text->lineCountMatrix(), 0);
    EXPECT_EQ(storedAction(), nullptr);
    takeUp(0, kKDWButtons);
    EXPECT_TRUE(text->lineText(0)->isHidden());
    EXPECT_EQ(text->lineCountLabel()->text(), "");
}

TEST_F(DisplayPanesTest, IconCellsMakeIconsAndNoIconRemovesIt) {
    takeUp(0, kKDWButtons);
    auto* icons = pane<TEsselLCDButtonDisplayIconActionEditorView>();
    ASSERT_NE(icons, nullptr);
    // Cell 100 is checked while there is no icon action, and clicking it at the end removes the
    // action.
    EXPECT_EQ(icons->iconMatrix()->checkedId(), 100);

    click(icons->iconMatrix(), 5);
    const auto* stored = dynamic_cast<const app::TesselLCDButtonDisplayIconAction*>(storedAction());
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->romIcon(), 5);
    takeUp(0, kKDWButtons);
    EXPECT_EQ(icons->iconMatrix()->checkedId(), 5);

    // An icon the unit does not have (a hand-edited file) chooses no cell.
    inspector->editedAction().setAction(
        std::make_unique<app::TesselLCDButtonDisplayIconAction>(nullptr, 40));
    // Reloads the pane from the edited action; icon 40 has no cell, so the exclusive group checks
    // nothing and reports -1.
    icons->updateForNewAction();
    EXPECT_EQ(icons->iconMatrix()->checkedId(), -1);

    // Reloads from the stored icon 5 before cell 100 is clicked.
    takeUp(0, kKDWButtons);
    click(icons->iconMatrix(), 100);
    EXPECT_EQ(storedAction(), nullptr);
}

TEST_F(DisplayPanesTest, TheMidiLabelOffersTheEmulatedHostOnlyWhileTheKeysetEmulates) {
    takeUp(0, kKDWButtons);
    auto* label = pane<TesselButtonDisplayMidiEmulationActionEditorView>();
    ASSERT_NE(label, nullptr);
    QAbstractButton* host = label->midiTypeMatrix()->button(2);
    // Choice 2 is hidden while the keyset emulates nothing.
    EXPECT_FALSE(host->isVisibleTo(label));
    auto& inserts = watch<shell::notification::VNLInsertEditedDisplayAction>();

    // Mode 1 titles the choice with mode A; modes 2 and 3 both give mode B.
    const struct {
        std::uint64_t mode;
        const char* title;
    } modes[] = {{1, "Emulate Mode A Display"},
                 {2, "Emulate Mode B Display"},
                 {3, "Emulate Mode B Display"}};
    for (const auto& m : modes) {
        model().selectedKeyset()->setEmulationMode(m.mode);
        // Panes read the mode again only when this notification is posted.
        notifications.post(shell::notification::VNLEmulChg{}, this);
        EXPECT_TRUE(host->isVisibleTo(label));
        EXPECT_TRUE(host->isEnabled());
        EXPECT_EQ(host->text(), m.title);
    }

    click(label->midiTypeMatrix(), 1);
    click(label->midiTypeMatrix(), 1);
    // Choosing the same id twice still posts two inserts.
    ASSERT_EQ(inserts.size(), 2u) << "each choice makes a new label";
    const auto* stored =
        dynamic_cast<const app::TesselButtonDisplayMidiEmulationAction*>(storedAction());
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->mode(), 1u);
    takeUp(0, kKDWButtons);
    EXPECT_EQ(label->midiTypeMatrix()->checkedId(), 1);

    model().selectedKeyset()->setEmulationMode(0);
    notifications.post(shell::notification::VNLEmulChg{}, this);
    // Back in mode 0 the choice is hidden again, and choice 0 removes the label.
    EXPECT_FALSE(host->isVisibleTo(label));
    click(label->midiTypeMatrix(), 0);
    EXPECT_EQ(storedAction(), nullptr);
}

}  // namespace
}  // namespace vnl::inspector::test
