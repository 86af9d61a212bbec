// The built-in command panes against a command list in the private support
// folder: what the browser offers per control kind, a double click assigning
// the command (undoable, sent to the driver) and naming the control, and the
// stored command selected again when the control is taken up.

#include <QListView>
#include <filesystem>
#include <fstream>

#include "VNLCommon/ControlGroups.h"
#include "VNLCommon/MessageCodes.h"
#include "app/inspector/VNLBuiltInActionEditorView.h"
#include "app/model/VNLActionTypes.h"
#include "app/model/VNLBuiltInAction.h"
#include "app/model/VNLKeyset.h"
#include "tests/app/inspector/InspectorFixture.h"

namespace vnl::inspector::test {
namespace {

using common::message::kInsertAction;
using common::message::kInsertDisplayAction;

// Builds one command entry of the list: its name, its usage (the control kind it is offered for,
// which the tests filter on) and the mode-specific fields that `proc` or `key` supply.
std::string command(const char* name, const char* usage, const std::string& rest) {
    return std::string("<dict><key>CommandName</key><string>") + name +
           "</string><key>Usage</key><string>" + usage + "</string>" + rest + "</dict>";
}

// Mode 1 fields with a procedure number; assigning "Reset" built from proc(12) is expected to
// store mode 1 and procedure 12.
std::string proc(int number) {
    return "<key>Mode</key><integer>1</integer><key>Proc</key><integer>" + std::to_string(number) +
           "</integer>";
}

// Mode 0 fields with a key code and a modifier string; the tests expect "cmd" to be stored as
// flags 0x100000 and "shiftcmd" as 0x120000.
std::string key(int code, const char* modifiers) {
    return "<key>Mode</key><integer>0</integer><key>KeyCode</key><integer>" + std::to_string(code) +
           "</integer><key>Modifiers</key><string>" + modifiers + "</string>";
}

// Builds one group entry; a group made by hand without a Commands array (the "_______" row in
// SetUp) stands for a separator.
std::string group(const char* name, const std::string& commands) {
    return std::string("<dict><key>GroupName</key><string>") + name +
           "</string><key>Commands</key><array>" + commands + "</array></dict>";
}

class BuiltInPaneTest : public InspectorFixture {
  protected:
    // Writes the command list before the pane can read it, under the bundle ID chosen below. It
    // has button commands in "Colour" and "A|B", encoder-only commands in "Knobs only", a wheel
    // command in "Transport", an lcd command in "Displays", and a separator as the third entry, so
    // each control kind sees a different filtered list.
    void SetUp() override {
        InspectorFixture::SetUp();
        const std::filesystem::path file = InspectorController::builtInCommandFile();
        std::filesystem::create_directories(file.parent_path());
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before useApplication makes the pane load the file.
        std::ofstream(file)
            << R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>)"
               "<key>org.example.editor</key><array>"
            << group("Colour",
                     command("Reset", "button", proc(12)) + command("Hue", "encoder", proc(5)))
            << group("Knobs only", command("Level", "encoder", proc(7)))
            << "<dict><key>GroupName</key><string>_______</string></dict>"
            << group("A|B", command("C|D", "button", key(11, "cmd")) +
                                command("C", "button", key(6, "shiftcmd")))
            << group("Transport", command("Shuttle", "wheel", proc(0x500)))
            << group("Displays", command("Clip", "lcd", proc(0x300))) << "</array></dict></plist>";
        // Done last, so the keyset change is posted only once the file is complete.
        useApplication("org.example.editor");
    }

    // Renames the selected keyset and sets its bundle ID, then posts the selected-keyset change
    // that makes the pane reload; the name "Editor" shows up in the browser title.
    void useApplication(const char* bundleID) {
        app::VNLKeyset* keyset = model().selectedKeyset();
        keyset->setName("Editor");
        keyset->setBundleID(bundleID);
        notifications.post(shell::notification::VNLSelectedKeysetChange{}, this);
    }

    // Null while no editor view is shown, which is why tests assert on it before use.
    VNLBuiltInActionEditorView* pane() {
        VNLEditorView* view = inspector->shownEditorView();
        return view ? view->findChild<VNLBuiltInActionEditorView*>() : nullptr;
    }

    // Reads the labels under the column's root index and marks items lacking ItemIsEnabled, so one
    // vector comparison checks both order and which rows are selectable.
    std::vector<std::string> rows(int column) {
        QListView* view = pane()->browser()->columnView(column);
        std::vector<std::string> shown;
        for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row) {
            const QModelIndex index = view->model()->index(row, 0, view->rootIndex());
            shown.push_back(index.data().toString().toStdString() +
                            (index.flags() & Qt::ItemIsEnabled ? "" : " (disabled)"));
        }
        return shown;
    }

    // A double click on a command, as the user makes it.
    void doubleClick(int groupRow, int commandRow) {
        // The path must be selected first: the double click is emitted on the command column's
        // current index, which this selection sets.
        pane()->browser()->selectPath({groupRow, commandRow});
        QListView* commands =
            pane()->browser()->columnView(VNLBuiltInActionEditorView::kCommandColumn);
        emit commands->doubleClicked(commands->currentIndex());
    }

    // Taking up control (1, 0) and then (0, 0) forces the pane to load the stored action afresh,
    // so the selection it shows comes from what was stored and not from the click.
    void takeUpM1Again() {
        controller->handleVNLControl(1, 0);
        controller->handleVNLControl(0, 0);
    }
};

TEST_F(BuiltInPaneTest, TheBrowserOffersTheCommandsOfTheControlKind) {
    controller->handleVNLControl(0, 0);
    ASSERT_NE(pane(), nullptr);
    EXPECT_EQ(pane()->browserTitle()->text(), "Built In Commands for Editor:");
    // "Knobs only", "Transport" and "Displays" hold no button command and are left out; the
    // separator stays but cannot be chosen.
    EXPECT_EQ(rows(0), (std::vector<std::string>{"Colour", "_______ (disabled)", "A|B"}));
    // Row 2 of the filtered list is "A|B", the fourth group in the file; its command names, "|"
    // included, are shown as they are.
    pane()->browser()->selectPath({2});
    EXPECT_EQ(rows(1), (std::vector<std::string>{"C|D", "C"}));

    // The file has no entry for this bundle ID, so the browser and the current command list are
    // empty.
    useApplication("org.example.other");
    EXPECT_EQ(pane()->browserTitle()->text(), "No Built In Commands available for Editor");
    EXPECT_TRUE(rows(0).empty());
    EXPECT_TRUE(pane()->currentCommandList().empty());
}

TEST_F(BuiltInPaneTest, ADoubleClickAssignsTheCommandAndNamesTheControl) {
    // Cleared, so the double click makes a new action instead of editing one.
    control(0, 0)->setAction(nullptr);
    controller->handleVNLControl(0, 0);
    auto& inserts = watch<shell::notification::VNLInsertEditedAction>();
    auto& names = watch<shell::notification::VNLUserNameChange>();

    doubleClick(0, 0);
    ASSERT_EQ(inserts.size(), 1u);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].userName, "Reset");
    // Storing the action alone is not enough: the driver must also receive it.
    ASSERT_TRUE(driver.waitFor(kInsertAction));
    const auto* stored = dynamic_cast<const app::VNLButtonBuiltInAction*>(control(0, 0)->action());
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->mode(), 1);
    EXPECT_EQ(stored->procedure(), 12);
    EXPECT_EQ(stored->commandGroupName(), "Colour");
    EXPECT_EQ(stored->commandName(), "Reset");
    EXPECT_EQ(control(0, 0)->userName(), "Reset");

    takeUpM1Again();
    EXPECT_EQ(pane()->browser()->selectedPath(), (std::vector<int>{0, 0}));

    // Two steps are needed because the assignment and the naming are recorded separately; after
    // both the control holds no action.
    controller->undoManager().undo();  // the name
    controller->undoManager().undo();  // the action
    EXPECT_EQ(control(0, 0)->action(), nullptr);
}

TEST_F(BuiltInPaneTest, RowsOfTheFilteredListAndNamesHoldingTheSeparatorSelectAgain) {
    control(0, 0)->setAction(nullptr);
    controller->handleVNLControl(0, 0);
    doubleClick(2, 0);
    const auto* stored = dynamic_cast<const app::VNLButtonBuiltInAction*>(control(0, 0)->action());
    ASSERT_NE(stored, nullptr);
    // Group index 2 counts rows after filtering; in the file "A|B" comes after "Knobs only" and is
    // at index 3.
    EXPECT_EQ(stored->commandGroupIndex(), 2) << "a row of the filtered list, not of the file";
    EXPECT_EQ(stored->commandIndex(), 0);
    ASSERT_EQ(stored->sequence().size(), 1u);
    EXPECT_EQ(stored->sequence()[0].keyCode(), 11);
    EXPECT_EQ(stored->sequence()[0].modifierFlags(), 0x100000u);

    takeUpM1Again();
    // "C|D" holds "|" in its name and still selects row 0 of group row 2.
    EXPECT_EQ(pane()->browser()->selectedPath(), (std::vector<int>{2, 0}));

    doubleClick(2, 1);  // edits the held action in place
    stored = dynamic_cast<const app::VNLButtonBuiltInAction*>(control(0, 0)->action());
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->commandName(), "C");
    // "C" is the second row of "A|B".
    EXPECT_EQ(stored->commandIndex(), 1);
    ASSERT_EQ(stored->sequence().size(), 1u);
    EXPECT_EQ(stored->sequence()[0].keyCode(), 6);
    EXPECT_EQ(stored->sequence()[0].modifierFlags(), 0x120000u);
    takeUpM1Again();
    EXPECT_EQ(pane()->browser()->selectedPath(), (std::vector<int>{2, 1}));
}

TEST_F(BuiltInPaneTest, TheJogPaneMakesAndShowsShuttleBuiltIns) {
    const auto transport = static_cast<std::uint32_t>(common::ControlGroup::Transport);
    constexpr std::uint32_t kJog = 5;
    selectData(transport, kJog);
    ASSERT_EQ(inspector->selectedEditor(), app::ControlType::Jog);
    // A jog takes only the "wheel" command, so "Transport" is row 1, after the disabled separator.
    ASSERT_EQ(rows(0), (std::vector<std::string>{"_______ (disabled)", "Transport"}));

    doubleClick(1, 0);
    app::VNLControl* jog = model().controlForKeyset(0, 0, transport, kJog);
    ASSERT_NE(jog->action(), nullptr);
    // On a jog the built-in is stored as a shuttle built-in and not as a button one.
    EXPECT_EQ(jog->action()->actionType(), app::ActionType::ShuttleBuiltIn);

    selectData(transport, 0);
    // Taking up another Transport control and then the jog reloads the pane from the stored
    // action.
    selectData(transport, kJog);
    EXPECT_EQ(pane()->browser()->selectedPath(), (std::vector<int>{1, 0}))
        << "the jog pane recognises the shuttle built-in it made";
}

TEST_F(BuiltInPaneTest, TheLcdPaneAssignsADisplayFunction) {
    controller->handleDisplay(0, 0);
    ASSERT_TRUE(inspector->controlIsADisplay());
    // A display gets only the "lcd" usage, so "Displays" sits after the separator.
    ASSERT_EQ(rows(0), (std::vector<std::string>{"_______ (disabled)", "Displays"}));
    // Displays post their own name-change notification, not VNLUserNameChange.
    auto& names = watch<shell::notification::VNLDisplayUserNameChange>();

    doubleClick(1, 0);
    // Display actions go to the driver under their own message code.
    ASSERT_TRUE(driver.waitFor(kInsertDisplayAction));
    const app::VNLControl* display = inspector->theControl();
    ASSERT_NE(display, nullptr);
    ASSERT_NE(display->action(), nullptr);
    EXPECT_EQ(display->action()->actionType(), app::ActionType::BuiltInLCDDisplay);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].userName, "Clip");
}

}  // namespace
}  // namespace vnl::inspector::test
