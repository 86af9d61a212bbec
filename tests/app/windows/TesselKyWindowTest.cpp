// The 24-channel unit's window: clicks reach the controller with the bank
// offsets added, the banks changed on screen go to the driver and those
// changed on the unit only show, and the name lines follow them; picking
// positions, the group commands and their menu rules; the create-group and copy sheets and what a
// copy sends.

#include <functional>

#include "VNLCommon/MessageCodes.h"
#include "VNLCommon/VNL_KeyStrings.h"
#include "app/model/TesselLayer.h"
#include "app/model/TesselModelData.h"
#include "app/model/VNLKeyset.h"
#include "app/model/VNLLanternTesselKyLCDDisplayButtonNameAction.h"
#include "app/model/VNLLayer.h"
#include "app/model/VNLMultiColorButtonControl.h"
#include "app/shell/UndoManager.h"
#include "app/shell/VNLNotifications.h"
#include "app/surface/kit/BankSelectMatrix.h"
#include "app/surface/kit/GroupSelectorButton.h"
#include "app/surface/kit/RadioController.h"
#include "app/windows/ButtonCopySheet.h"
#include "app/windows/CreateGroupSheet.h"
#include "app/windows/TesselKyController.h"
#include "platform/plist/Xml.h"
#include "tests/app/windows/WindowsFixture.h"

namespace vnl::surface::test {
namespace {

namespace note = shell::notification;
using Ky = TesselKyController;

class TesselKyWindowTest : public WindowsFixture {
  protected:
    void SetUp() override {
        startWithMainWindow();
        ASSERT_TRUE(shell::test::processUntil([&] { return controller->amIAwake(); }));
        // The KY controller is made from the main controller once it is awake; SetUp stops if
        // create gives null.
        ky = TesselKyController::create(*controller);
        ASSERT_NE(ky, nullptr);
        driver.clear();
    }

    // Matrices are looked up in the KY picture window, not the main window.
    CellMatrix& matrix(std::int64_t group) { return matrixIn(*ky->pictureWindow(), group); }

    void click(CellMatrix& in, std::int64_t cell) {
        QTest::mouseClick(in.cellWithTag(cell), Qt::LeftButton);
    }

    // Keys are tagged (kLcdKeys << 8) | position within the bank. The loop clicks the first match
    // and fails the test if none exists.
    void clickKey(std::int64_t position) {
        for (const auto& key : ky->outlet<RadioController>("buttonRadioController")->buttons()) {
            if (key->tag() == ((Ky::kLcdKeys << 8) | position)) {
                QTest::mouseClick(key, Qt::LeftButton);
                return;
            }
        }
        FAIL() << "no key " << position;
    }

    // Walks the picture window's views for the group selector with that tag. It throws
    // std::logic_error if there is none, which gtest reports as a failure.
    GroupSelectorButton& selectorAt(std::int64_t position) {
        for (SurfaceView* view : ky->pictureWindow()->views()) {
            auto* found = dynamic_cast<GroupSelectorButton*>(view);
            if (found && found->tag() == position) {
                return *found;
            }
        }
        throw std::logic_error("no selector " + std::to_string(position));
    }

    // Clicks the bank selector's cell, so the change takes the same path as a user's click.
    void showBank(std::int64_t bank) {
        click(*ky->outlet<BankSelectMatrix>("bankSelectorMatrix"), bank);
    }

    std::uint32_t lastWordOf(std::uint32_t code) { return lastWord(code); }

    app::TesselModelData& model() { return *controller->tesselModel(); }
    // The selected layer's button groups, the ones the window edits.
    app::TesselKyButtonGroups& groups() { return model().selectedTesselLayer()->buttonGroups(); }

    std::unique_ptr<TesselKyController> ky;
};

TEST_F(TesselKyWindowTest, ClicksCarryTheBankOffsets) {
    // A bank chosen on screen is sent to the driver.
    showBank(3);
    EXPECT_EQ(lastWordOf(common::message::kTesselKyBank), 3u);
    // Position 5 in bank 3 is control 3 × 24 + 5 = 77.
    clickKey(5);
    EXPECT_EQ(controller->selectedGroup(), Ky::kLcdKeys);
    EXPECT_EQ(controller->selectedControl(), 77);

    click(matrix(Ky::kFButtonsLeft), 2);  // parameter bank 2
    EXPECT_EQ(ky->paramBank(), 2);
    // The labels count from 1: bank 2 is marked on label 3, and label 1 is blank.
    EXPECT_EQ(ky->outlet<QLabel>("paramBankLabel3")->text(), "\u2022");
    EXPECT_EQ(ky->outlet<QLabel>("paramBankLabel1")->text(), "");
    EXPECT_EQ(lastWordOf(common::message::kTesselKyParameterBank), 2u);

    // Parameter bank 2 covers controls 10 to 14, so its second button is 10 + 1 = 11. Its index in
    // the bank, 1, also becomes the action bank and is sent.
    click(matrix(Ky::kParamButtons), 1);
    EXPECT_EQ(controller->selectedControl(), 11);
    EXPECT_EQ(ky->actionBank(), 1);
    EXPECT_EQ(lastWordOf(common::message::kTesselKyActionBank), 1u);

    click(matrix(Ky::kParamButtons), 3);
    // With parameter control 13 chosen (bank 2, index 3), action button 2 resolves to control 54.
    click(matrix(Ky::kActionButtons), 2);
    EXPECT_EQ(controller->selectedControl(), 54);

    // The F key of the marked bank still tells the driver.
    driver.clear();
    // The bank did not change, but the message is still sent.
    click(matrix(Ky::kFButtonsLeft), 2);
    EXPECT_TRUE(driver.waitFor(common::message::kTesselKyParameterBank));
}

TEST_F(TesselKyWindowTest, BanksChangedOnTheUnitOnlyShow) {
    std::vector<std::int64_t> banks;
    auto watch = notifications.addObserver<note::VNLLanternBankChange>(
        [&](const note::VNLLanternBankChange& posted) { banks.push_back(posted.bank); });
    // Control 77 selected on the unit lies in bank 3, since 77 / 24 rounds down to 3. The window
    // and the selector move there, and exactly one bank change is posted.
    controller->hardwareControlChangeForGroup(Ky::kLcdKeysData, 77, 0, 1);
    EXPECT_EQ(ky->bank(), 3);
    EXPECT_EQ(ky->outlet<BankSelectMatrix>("bankSelectorMatrix")->bank(), 3);
    EXPECT_EQ(banks, std::vector<std::int64_t>{3});

    // Parameter control 13 is 2 × 5 + 3, so the parameter bank becomes 2 and the action bank 3.
    controller->hardwareControlChangeForGroup(27, 13, 0, 1);  // Param button 13
    EXPECT_EQ(ky->paramBank(), 2);
    EXPECT_EQ(ky->actionBank(), 3);
    // Banks that came from the unit are not echoed back: none of the three bank messages reaches
    // the driver.
    EXPECT_EQ(driver.count(common::message::kTesselKyBank), 0u);
    EXPECT_EQ(driver.count(common::message::kTesselKyParameterBank), 0u);
    EXPECT_EQ(driver.count(common::message::kTesselKyActionBank), 0u);

    // The bank shown again posts nothing.
    ky->setBank(3);
    EXPECT_EQ(banks.size(), 1u);
}

TEST_F(TesselKyWindowTest, NameLinesFollowTheParameterAndActionBanks) {
    // On-screen group 6 draws data display group 3; the parameter buttons are data group 27.
    constexpr std::int64_t kNameLines = 6;  // on-screen display group
    constexpr std::int64_t kNameLinesData = 3;
    constexpr std::int64_t kParamsData = 27;
    app::VNLLayer& layer = *controller->modelData()->keysetAtIndex(0)->layerAtIndex(0);
    layer.controlAt(kParamsData, 10)->setUserName("Gain");
    layer.controlAt(kParamsData, 13)->setUserName("Q");
    // Display 0 gets mode 0, which lists the bank's names, and display 1 gets mode 1, which names
    // the F key, as the expectations below show.
    for (std::int64_t mode = 0; mode < 2; ++mode) {
        app::VNLControl* line = layer.displayAt(kNameLinesData, mode);
        line->setAction(
            std::make_unique<app::VNLLanternTesselKyLCDDisplayButtonNameAction>(line, mode));
    }
    const auto shown = [&](std::int64_t line) {
        // The text is trimmed, so only what lies between the first and last names is compared.
        return matrix(kNameLines).cellWithTag(line)->text().trimmed().toStdString();
    };

    click(matrix(Ky::kFButtonsLeft), 2);  // parameter bank 2: controls 10-14
    // Gain is control 10, the first of the bank, and Q is control 13, the fourth. Twenty spaces
    // after the four letters of Gain put Q at character 24, eight characters per slot.
    EXPECT_EQ(shown(0), "Gain" + std::string(20, ' ') + "Q");
    EXPECT_EQ(shown(1), "(F3: Gain)");

    // Parameter bank 0 and action bank 3, chosen on the unit.
    controller->hardwareControlChangeForGroup(kParamsData, 3, 0, 1);
    EXPECT_EQ(shown(0), "");
    EXPECT_EQ(shown(1), "(F1: P4)");
}

TEST_F(TesselKyWindowTest, ABankChangeCarriesTheSelectionAlong) {
    const std::int64_t kDisplayData = Ky::kKeyDisplaysData;
    // Display 26 is position 2 of bank 1, since 26 = 24 + 2.
    controller->handleDisplay(26, kDisplayData);
    ky->setBank(4);
    std::int64_t display = -1;
    std::int64_t group = -1;
    controller->selectedDisplay(display, group);
    // The position stays and the bank changes: 4 × 24 + 2 = 98.
    EXPECT_EQ(display, 98);

    ky->setBank(0);
    // Control 30 is position 6 (30 − 24), although bank 0 is shown; moving to bank 4 gives 96 + 6
    // = 102.
    controller->handleVNLControl(30, Ky::kLcdKeys);
    ky->setBank(4);
    EXPECT_EQ(controller->selectedControl(), 102);
}

TEST_F(TesselKyWindowTest, PickedPositionsJoinAGroupAcrossBanks) {
    ASSERT_TRUE(groups().create("Drums"));
    ASSERT_TRUE(groups().create("Keys"));
    showBank(2);
    // Picks are kept per bank: positions 3 and 7 of bank 2 here, then position 0 of bank 5.
    QTest::mouseClick(&selectorAt(3), Qt::LeftButton);
    QTest::mouseClick(&selectorAt(7), Qt::LeftButton);
    showBank(5);
    QTest::mouseClick(&selectorAt(0), Qt::LeftButton);
    EXPECT_TRUE(ky->validateTesselKyMenuItem(Ky::kAddToGroup));
    driver.clear();

    // Group 1 gets 2 × 24 + 3 = 51, 2 × 24 + 7 = 55 and 5 × 24 + 0 = 120, stored as strings.
    ky->addSelectionToGroup(1);
    const auto* group = groups().at(1);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->members, (std::vector<std::string>{"51", "55", "120"}));
    // Adding the selection clears the picks of every bank.
    for (std::int64_t bank = 0; bank < Ky::kBanks; ++bank) {
        EXPECT_TRUE(ky->pickedIn(bank).empty()) << bank;
    }
    EXPECT_TRUE(driver.waitFor(common::message::kTesselKyButtonGroups));
    // The selector of a member in the bank shown takes its group's colour.
    EXPECT_EQ(selectorAt(0).imageName(),
              GroupSelectorButton::imageNameForSlot(groups().colorOf(1)));
    // Position 1 is in no group, so its selector shows the no-colour picture.
    EXPECT_EQ(selectorAt(1).imageName(), GroupSelectorButton::imageNameForSlot(std::nullopt));
}

// Joining a group latches the button and gives it the group's colours: the
// inspector shows the selected button again, and only that one.
TEST_F(TesselKyWindowTest, TheSelectedButtonJoiningAGroupIsInspectedAgain) {
    ASSERT_TRUE(groups().create("Drums"));
    // Selects data control 55, position 7 of bank 2, as if it were touched on the unit.
    controller->hardwareControlChangeForGroup(Ky::kLcdKeysData, 55, 0, 1);
    ASSERT_EQ(model().selectedGroupIndex(), Ky::kLcdKeysData);
    ASSERT_EQ(model().selectedControlIndex(), 55);
    std::vector<std::int64_t> updated;
    // Every inspector update must name the KY key data group; the controls are collected so they
    // can be counted.
    auto watch =
        notifications.addObserver<note::VNLInspUpdate>([&](const note::VNLInspUpdate& posted) {
            EXPECT_EQ(posted.group, Ky::kLcdKeysData);
            updated.push_back(posted.control);
        });
    std::vector<std::int64_t> selections;
    auto selection = notifications.addObserver<note::VNLSelectionChange>(
        [&](const note::VNLSelectionChange& posted) { selections.push_back(posted.control); });

    showBank(2);
    QTest::mouseClick(&selectorAt(3), Qt::LeftButton);
    QTest::mouseClick(&selectorAt(7), Qt::LeftButton);
    // Of the two buttons that join, only 55 is selected, so exactly one inspector update names it;
    // a selection change is posted as well.
    ky->addSelectionToGroup(0);

    EXPECT_EQ(updated, std::vector<std::int64_t>{55});
    EXPECT_FALSE(selections.empty());
}

TEST_F(TesselKyWindowTest, SelectingAGroupPicksItsMembersInEveryBank) {
    ASSERT_TRUE(groups().create("Pads"));
    // Member 10 is position 10 of bank 0, and member 34 is position 10 of bank 1.
    groups().addButton(10, 0);
    groups().addButton(34, 0);
    showBank(1);
    // Picks each member's position in its own bank, although bank 1 is shown.
    ky->selectGroup(0);
    EXPECT_EQ(ky->pickedIn(0), std::set<std::int64_t>{10});
    EXPECT_EQ(ky->pickedIn(1), std::set<std::int64_t>{10});
    EXPECT_TRUE(selectorAt(10).state());

    // Taking the picks of bank 1 out leaves bank 0's member in.
    ky->deselectAllGroupSelectors();
    // Picks position 10 of bank 1 only, which is control 34.
    QTest::mouseClick(&selectorAt(10), Qt::LeftButton);
    ky->handleTesselKyMenuItems(Ky::kRemoveFromGroups);
    EXPECT_EQ(groups().at(0)->members, std::vector<std::string>{"10"});
}

TEST_F(TesselKyWindowTest, MenuItemsFollowThePicksAndTheGroups) {
    // Each case starts from no groups and no picks. enabled is the expected state of menu tags 0
    // to 7.
    struct Case {
        int picks;
        int groups;
        std::array<bool, 8> enabled;  // tags 0-7
    };
    // With no picks, nothing is enabled. One pick and no groups enable tags 5 and 6. Two picks and
    // one group enable tags 0 to 6. With eight groups, tag 0 goes off. Tag 7 stays off in every
    // case.
    const Case cases[] = {
        {0, 0, {false, false, false, false, false, false, false, false}},
        {1, 0, {false, false, false, false, false, true, true, false}},
        {2, 1, {true, true, true, true, true, true, true, false}},
        {2, 8, {false, true, true, true, true, true, true, false}},
    };
    for (const Case& c : cases) {
        // Groups are removed from the front until none remain, so no case leaks into the next.
        while (groups().count() > 0) {
            groups().remove(0);
        }
        for (int g = 0; g < c.groups; ++g) {
            ASSERT_TRUE(groups().create("G" + std::to_string(g)));
        }
        ky->deselectAllGroupSelectors();
        for (int p = 0; p < c.picks; ++p) {
            // Picks positions 0, 1 and so on in the bank shown.
            ky->pick(p, true);
        }
        for (std::int64_t tag = 0; tag < 8; ++tag) {
            EXPECT_EQ(ky->validateTesselKyMenuItem(tag), c.enabled[static_cast<std::size_t>(tag)])
                << c.picks << " picked, " << c.groups << " groups, tag " << tag;
        }
    }
}

TEST_F(TesselKyWindowTest, TheCreateSheetMakesAGroupOfThePicks) {
    ky->pick(2, true);
    ky->pick(4, true);
    // The command opens the sheet instead of creating the group at once.
    ky->handleTesselKyMenuItems(Ky::kCreateGroup);
    CreateGroupSheet& sheet = *ky->createGroupSheet();
    ASSERT_TRUE(sheet.isVisible());
    // OK stays off until a name is typed.
    EXPECT_FALSE(sheet.okButton()->isEnabled());
    QTest::keyClicks(sheet.groupNameField(), "Horns");
    EXPECT_TRUE(sheet.okButton()->isEnabled());
    QTest::mouseClick(sheet.okButton(), Qt::LeftButton);
    ASSERT_EQ(groups().count(), 1);
    EXPECT_EQ(groups().nameOf(0), "Horns");
    // Picks 2 and 4 in bank 0 become the members "2" and "4".
    EXPECT_EQ(groups().at(0)->members, (std::vector<std::string>{"2", "4"}));
}

TEST_F(TesselKyWindowTest, TheCopySheetsBoxesFollowTheirRules) {
    showBank(6);
    ky->pick(1, true);
    ky->showCopyButtonsSheet();
    ButtonCopySheet& sheet = *ky->buttonCopySheet();
    // Every bank but the one shown, 6, starts checked and enabled; the source bank cannot be a
    // target.
    for (std::size_t bank = 0; bank < ButtonCopySheet::kBanks; ++bank) {
        EXPECT_EQ(sheet.bankCheck(bank)->isChecked(), bank != 6) << bank;
        EXPECT_EQ(sheet.bankCheck(bank)->isEnabled(), bank != 6) << bank;
    }
    // Select All is off because every enabled box is already checked.
    EXPECT_FALSE(sheet.selectAllButton()->isEnabled());
    EXPECT_TRUE(sheet.deselectAllButton()->isEnabled());
    QTest::mouseClick(sheet.deselectAllButton(), Qt::LeftButton);
    // With no target bank checked, OK is off.
    EXPECT_FALSE(sheet.okButton()->isEnabled());
    EXPECT_TRUE(sheet.selectAllButton()->isEnabled());
    QTest::mouseClick(sheet.bankCheck(2), Qt::LeftButton);
    EXPECT_TRUE(sheet.okButton()->isEnabled());
    EXPECT_TRUE(sheet.selectAllButton()->isEnabled());
    sheet.end(Sheet::kCancelled);
}

TEST_F(TesselKyWindowTest, CopyingWholeButtonsReachesTheModelAndTheDriver) {
    app::VNLLayer& layer = *controller->modelData()->keysetAtIndex(0)->layerAtIndex(0);
    auto& source =
        dynamic_cast<app::VNLMultiColorButtonControl&>(*layer.controlAt(Ky::kLcdKeysData, 5));
    source.setOnColor(0x0C);
    source.setUserName("Kick");
    ASSERT_TRUE(groups().create("Drums"));
    groups().addButton(5, 0);

    ky->pick(5, true);
    ky->showCopyButtonsSheet();
    ButtonCopySheet& sheet = *ky->buttonCopySheet();
    QTest::mouseClick(sheet.deselectAllButton(), Qt::LeftButton);
    // The targets are banks 1 and 9, so position 5 is copied to 24 + 5 = 29 and 9 × 24 + 5 = 221.
    QTest::mouseClick(sheet.bankCheck(1), Qt::LeftButton);
    QTest::mouseClick(sheet.bankCheck(9), Qt::LeftButton);
    QTest::mouseClick(sheet.okButton(), Qt::LeftButton);

    for (const std::int64_t copy : {29, 221}) {
        const auto& copied = dynamic_cast<app::VNLMultiColorButtonControl&>(
            *layer.controlAt(Ky::kLcdKeysData, copy));
        // A whole copy carries both the colour and the user name.
        EXPECT_EQ(copied.onColor(), 0x0C) << copy;
        EXPECT_EQ(copied.userName(), "Kick") << copy;
    }
    // Because 5 is in Drums, its copies join that group after it.
    EXPECT_EQ(groups().at(0)->members, (std::vector<std::string>{"5", "29", "221"}));
    ASSERT_TRUE(driver.waitFor(common::message::kTesselKyLCDButtons));
    ASSERT_TRUE(driver.waitFor(common::message::kTesselKyButtonGroups));
    const auto payload =
        driver.messagesWithCode(common::message::kTesselKyLCDButtons).back().payload;
    // The LCD buttons message carries an XML property list. Both of its lists must hold the two
    // new controls, keyed by index as strings.
    const auto read = plist::readXml(std::string(payload.begin(), payload.end()));
    ASSERT_TRUE(read.ok());
    for (const char* list :
         {common::NL_Key_TesselKyLCDButtonList, common::NL_Key_TesselKyLCDButtonDisplayList}) {
        const plist::Value* entries = read.value().dict()->find(list);
        ASSERT_TRUE(entries && entries->dict()) << list;
        EXPECT_TRUE(entries->dict()->contains("29")) << list;
        EXPECT_TRUE(entries->dict()->contains("221")) << list;
    }
}

TEST_F(TesselKyWindowTest, CopyingMembershipOnlySendsEmptyLists) {
    ASSERT_TRUE(groups().create("Drums"));
    groups().addButton(5, 0);
    ky->pick(5, true);
    // With membership only, 2 × 24 + 5 = 53 joins Drums and the button itself is left as it is.
    ky->copyButtonsToBanks({2}, ButtonCopySheet::kMembershipOnly);
    EXPECT_EQ(groups().at(0)->members, (std::vector<std::string>{"5", "53"}));
    ASSERT_TRUE(driver.waitFor(common::message::kTesselKyLCDButtons));
    const auto payload =
        driver.messagesWithCode(common::message::kTesselKyLCDButtons).back().payload;
    const auto read = plist::readXml(std::string(payload.begin(), payload.end()));
    ASSERT_TRUE(read.ok());
    const plist::Value* buttons = read.value().dict()->find(common::NL_Key_TesselKyLCDButtonList);
    ASSERT_TRUE(buttons && buttons->dict());
    // The button list is still sent, but empty, because no button was copied.
    EXPECT_TRUE(buttons->dict()->empty());
}

// Every group command is an edit like the inspector's: named in the Edit
// menu, stored once the changes settle, and undone and redone whole, with
// the driver told each time.
TEST_F(TesselKyWindowTest, GroupCommandsAreUndoableEditsThatAreStored) {
    app::VNLLayer& layer = *controller->modelData()->keysetAtIndex(0)->layerAtIndex(0);
    auto& source =
        dynamic_cast<app::VNLMultiColorButtonControl&>(*layer.controlAt(Ky::kLcdKeysData, 5));
    source.setUserName("Kick");
    source.setOnColor(0x0C);
    ASSERT_TRUE(groups().create("Drums"));
    groups().addButton(5, 0);
    groups().addButton(53, 0);
    // Serializes the whole model, so it can be compared before and after each command.
    const auto archive = [&] {
        plist::Dict all;
        controller->modelData()->writeTo(all);
        return all;
    };
    // What the defaults hold now, or an empty dict if nothing is stored.
    const auto stored = [&] {
        const auto value = defaults->value(common::VNL_Key_ModelData);
        return value && value->dict() ? *value->dict() : plist::Dict{};
    };
    // Each command comes with the undo name it must register and whether undoing it must also
    // resend the LCD buttons.
    const struct {
        const char* edit;
        std::function<void()> command;
        bool sendsButtons;
    } commands[] = {
        {Ky::kCreateGroupEdit,
         [&] {
             ky->pick(2, true);
             ky->pick(4, true);
             ky->createGroupFromSelectionWithName("Horns");
         },
         false},
        {Ky::kAddToGroupEdit,
         [&] {
             ky->pick(7, true);
             ky->addSelectionToGroup(0);
         },
         false},
        {Ky::kRemoveFromGroupsEdit,
         [&] {
             ky->pick(5, true);
             ky->removeSelectedButtonsFromGroups();
         },
         false},
        {Ky::kDeleteGroupEdit, [&] { ky->deleteGroup(0); }, false},
        {Ky::kCopyButtonsEdit,
         [&] {
             ky->pick(5, true);
             ky->copyButtonsToBanks({1, 9}, Ky::kCopyWholeButtons);
         },
         true},
        {Ky::kCopyButtonsEdit,
         [&] {
             ky->pick(5, true);
             ky->copyButtonsToBanks({3}, ButtonCopySheet::kMembershipOnly);
         },
         false},
    };
    shell::UndoManager& undo = controller->undoManager();
    // Every case starts from the same model, Drums holding 5 and 53, because each case is undone
    // at its end.
    for (const auto& c : commands) {
        SCOPED_TRACE(c.edit);
        const plist::Dict before = archive();
        // Clears the undo stack, so canUndo and the undo name refer to this command only.
        undo.removeAllActions();
        c.command();
        const plist::Dict after = archive();
        ASSERT_NE(after, before);
        ASSERT_TRUE(undo.canUndo());
        EXPECT_EQ(undo.undoActionName(), c.edit);
        // Storing waits for kWriteThroughDelay; advancing the test timers by that much writes the
        // model to the defaults.
        timers.advance(shell::VNLController::kWriteThroughDelay);
        EXPECT_EQ(stored(), after);

        driver.clear();
        // Undo restores the model and resends the groups, plus the LCD buttons when whole buttons
        // were copied. The store follows after the same delay.
        undo.undo();
        EXPECT_EQ(archive(), before);
        EXPECT_TRUE(driver.waitFor(common::message::kTesselKyButtonGroups));
        if (c.sendsButtons) {
            EXPECT_TRUE(driver.waitFor(common::message::kTesselKyLCDButtons));
        }
        timers.advance(shell::VNLController::kWriteThroughDelay);
        EXPECT_EQ(stored(), before);

        ASSERT_TRUE(undo.canRedo());
        undo.redo();
        EXPECT_EQ(archive(), after);
        // Undone again, so the next case sees the model from before.
        undo.undo();
    }

    // A command that changes nothing is no edit.
    undo.removeAllActions();
    // Position 10 is in no group, so removing it changes nothing and registers no edit.
    ky->pick(10, true);
    ky->removeSelectedButtonsFromGroups();
    EXPECT_FALSE(undo.canUndo());
}

TEST_F(TesselKyWindowTest, BadMembersAndColourSlotsShowAsNone) {
    ASSERT_TRUE(groups().create("Odd"));
    // As an imported keyset may hold them.
    auto& group = const_cast<app::TesselKyButtonGroup&>(*groups().at(0));
    // Negative, non-numeric and out-of-range members sit beside one valid member, 2.
    group.members = {"-3", "x", "9999", "2"};
    group.colorSlot = "42";
    ky->updateGroupSelectors();
    // Colour slot 42 gives no colour, so selector 2 shows the no-colour picture.
    EXPECT_EQ(selectorAt(2).imageName(), GroupSelectorButton::imageNameForSlot(std::nullopt));
    ky->selectGroup(0);
    // Only the valid member is picked; the others are skipped.
    EXPECT_EQ(ky->pickedIn(0), std::set<std::int64_t>{2});
}

}  // namespace
}  // namespace vnl::surface::test
