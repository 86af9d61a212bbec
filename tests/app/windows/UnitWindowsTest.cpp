// The expansion units' windows with the running controller: the expander's
// strips select the channel of the bank shown, its bank buttons move the
// bank (and the selection along) and a channel chosen elsewhere brings its
// bank into view; the KDW windows' single buttons and displays select their
// own controls and data displays, without banks; the Close command and the
// window's place; the product controller's show commands and its 24-channel
// menu acting on the window shown.

#include <QMenu>
#include <QMenuBar>
#include <set>
#include <string>

#include "VNLCommon/MessageCodes.h"
#include "app/model/TesselModelData.h"
#include "app/model/VNLKeyset.h"
#include "app/model/VNLLayer.h"
#include "app/shell/VNLNotifications.h"
#include "app/surface/kit/BankSelectMatrix.h"
#include "app/surface/kit/BankTextMatrix.h"
#include "app/surface/kit/GroupSelectorButton.h"
#include "app/surface/kit/RadioController.h"
#include "app/windows/TesselExpanderController.h"
#include "app/windows/TesselKDWController.h"
#include "tests/app/windows/WindowsFixture.h"

namespace vnl::surface::test {
namespace {

namespace note = shell::notification;

constexpr std::int64_t kMutes = 23;  // on-screen group of the Mute keys
// Data group that the Mute keys map to, as the modelDataGroupIndex assertion below expects.
constexpr std::int64_t kMutesData = 16;

// Every button of a radio controller with this tag.
ImageStateButton& buttonTagged(RadioController& radio, std::int64_t tag) {
    for (const auto& button : radio.buttons()) {
        if (button->tag() == tag) {
            return *button;
        }
    }
    // Throwing makes a missing tag fail the test loudly instead of yielding a null reference.
    throw std::logic_error("no button tagged " + std::to_string(tag));
}

class UnitWindowsTest : public WindowsFixture {
  protected:
    void SetUp() override {
        startWithMainWindow();
        ASSERT_TRUE(shell::test::processUntil([&] { return controller->amIAwake(); }));
        // Every posted bank is recorded in order; the observation is held in a member so it lasts
        // for the whole fixture.
        bankChanges = notifications.addObserver<note::VNLBankChange>(
            [this](const note::VNLBankChange& posted) { postedBanks.push_back(posted.bank); });
    }

    CellMatrix& matrixIn(UnitWindowOwner& owner, std::int64_t group) {
        return WindowsFixture::matrixIn(*owner.pictureWindow(), group);
    }

    void click(CellMatrix& matrix, std::int64_t cell) {
        QTest::mouseClick(matrix.cellWithTag(cell), Qt::LeftButton);
    }

    // Banks posted by VNLBankChange since SetUp, or since a test last cleared the list.
    std::vector<std::int64_t> postedBanks;
    shell::NotificationCenter::Observation bankChanges;
};

// Banks hold eight channels: bank 2 shows 17 to 24 (2*8+1 to 2*8+8), and Mute cell 4 in bank 2
// selects control 2*8+4 = 20 in data group 16.
TEST_F(UnitWindowsTest, ExpanderStripsSelectTheChannelOfTheBankShown) {
    auto expander = TesselExpanderController::create(*controller);
    ASSERT_NE(expander, nullptr);
    auto& banks = *expander->outlet<BankSelectMatrix>("bankSelectorMatrix");
    auto& numbers = *expander->outlet<BankTextMatrix>("bankTextMatrix1");

    click(banks, 2);
    EXPECT_EQ(expander->bank(), 2);
    EXPECT_EQ(controller->bank(), 2);
    EXPECT_EQ(numbers.cellWithTag(0)->title(), "17");
    EXPECT_EQ(numbers.cellWithTag(7)->title(), "24");
    EXPECT_EQ(postedBanks, std::vector<std::int64_t>{2});

    click(matrixIn(*expander, kMutes), 4);
    EXPECT_EQ(controller->selectedGroup(), kMutes);
    EXPECT_EQ(controller->selectedControl(), 20);
    EXPECT_EQ(controller->modelDataGroupIndex(), kMutesData);

    // The bank shown again: nothing moves, nothing is posted.
    click(banks, 2);
    EXPECT_EQ(postedBanks.size(), 1u);
}

TEST_F(UnitWindowsTest, ABankChangeCarriesTheChannelSelectionAlong) {
    auto expander = TesselExpanderController::create(*controller);
    auto& banks = *expander->outlet<BankSelectMatrix>("bankSelectorMatrix");
    // Pairs of selected control and the control expected after moving from bank 0 to bank 1: 13
    // already lies in bank 1 (8 to 15) and stays 13, while 3 sits at position 3 of bank 0 and
    // moves along to 8+3 = 11.
    for (const auto& [selected, expected] :
         std::vector<std::pair<std::int64_t, std::int64_t>>{{13, 13}, {3, 11}}) {
        // Each round starts at bank 0, and the list is cleared after the selection, so only the
        // move to bank 1 is counted.
        click(banks, 0);
        controller->handleVNLControl(selected, kMutes);
        postedBanks.clear();
        click(banks, 1);
        EXPECT_EQ(controller->selectedControl(), expected) << selected;
        EXPECT_EQ(postedBanks, std::vector<std::int64_t>{1}) << selected;
    }
}

TEST_F(UnitWindowsTest, AChannelChosenElsewhereShowsItsBankSilently) {
    auto expander = TesselExpanderController::create(*controller);
    auto kdw = TesselKDWController::create(*controller, TesselKDWController::kKDWLayoutName);
    ASSERT_NE(kdw, nullptr);
    // A hardware change on Mute data control 21 lies in bank 2 (21/8 = 2), so the expander moves
    // there, with no bank posted.
    controller->hardwareControlChangeForGroup(kMutesData, 21, 0, 1);
    EXPECT_EQ(expander->bank(), 2);
    EXPECT_EQ(expander->outlet<BankSelectMatrix>("bankSelectorMatrix")->selectedTag(), 2);
    EXPECT_EQ(expander->outlet<BankTextMatrix>("bankTextMatrix2")->cellWithTag(0)->title(), "17");
    EXPECT_TRUE(postedBanks.empty());
    // The KDW has eight channels: it stays where it is.
    EXPECT_EQ(kdw->bank(), 0);
}

TEST_F(UnitWindowsTest, KdwButtonsAndDisplaysSelectTheirOwnAddresses) {
    auto kdw2 = TesselKDWController::create(*controller, TesselKDWController::kKDW2LayoutName);
    ASSERT_NE(kdw2, nullptr);
    auto& buttons = *kdw2->outlet<RadioController>("buttonRadioController");
    auto& displays = *kdw2->outlet<RadioController>("lcdRadioController");
    // Bank 2 is made current first, so the assertions below show the KDW2 keys ignore the bank.
    controller->hardwareControlChangeForGroup(kMutesData, 21, 0, 1);  // bank 2 elsewhere

    // Per the assertions, a tag's high byte gives the group and its low byte the control: 0x2705
    // selects group 0x27, control 5, and 0x2E03 selects group 0x2E, control 3.
    QTest::mouseClick(&buttonTagged(buttons, 0x2705), Qt::LeftButton);
    EXPECT_EQ(controller->selectedGroup(), 0x27);
    EXPECT_EQ(controller->selectedControl(), 5);  // no bank offset: the unit has 8 keys
    EXPECT_EQ(controller->modelDataControlIndex(), 5);

    QTest::mouseClick(&buttonTagged(buttons, 0x2E03), Qt::LeftButton);  // encoder 4
    EXPECT_EQ(controller->selectedGroup(), 0x2E);
    EXPECT_EQ(controller->selectedControl(), 3);

    // Display tag 0x0503 stands for on-screen display group 5, index 3, which is checked against
    // the constant server's mapping of the same pair.
    ImageStateButton& display = buttonTagged(displays, 0x0503);
    QTest::mouseClick(&display, Qt::LeftButton);
    EXPECT_TRUE(controller->displaySelected());
    // Both values start at -1, so the comparisons fail if selectedDisplay leaves them unwritten.
    std::int64_t index = -1;
    std::int64_t group = -1;
    controller->selectedDisplay(index, group);
    const auto expected = controller->constantServer().onscreenDisplayGroupToDataDisplayGroup(5, 3);
    ASSERT_TRUE(expected);
    EXPECT_EQ(group, expected->group);
    EXPECT_EQ(index, expected->index);
    EXPECT_TRUE(display.state());
    // A control picked anywhere turns the display off.
    controller->handleVNLControl(1, 0);
    EXPECT_FALSE(display.state());
}

// Per the assertions, the place is stored as an "x y" string under the frame key for
// ExpanderController::kAutosaveName, and a KDW window made afterwards opens at that same place.
TEST_F(UnitWindowsTest, CloseHidesTheWindowAndItsPlaceIsKept) {
    auto expander = TesselExpanderController::create(*controller);
    PictureWindow& window = *expander->pictureWindow();
    window.show();
    window.move(120, 140);
    expander->closeAction()->trigger();
    EXPECT_FALSE(window.isVisible());
    const auto stored =
        defaults->value(shell::WindowFramePlace::frameKey(ExpanderController::kAutosaveName));
    ASSERT_TRUE(stored && stored->string());
    EXPECT_EQ(*stored->string(), "120 140");

    auto again = TesselKDWController::create(*controller, TesselKDWController::kKDWLayoutName);
    EXPECT_EQ(again->pictureWindow()->pos(), QPoint(120, 140));
}

// A multiset keeps duplicates, so calling showKDW twice and getting two KDW windows would show up
// as two "Tessel KDW" entries; the expected set has exactly one title per window, the main window
// included.
TEST_F(UnitWindowsTest, TheShowCommandsOpenEachUnitsWindowOnceUnderTheUnitsName) {
    const auto shownTitles = [] {
        std::multiset<std::string> titles;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible() && dynamic_cast<PictureWindow*>(widget)) {
                titles.insert(widget->windowTitle().toStdString());
            }
        }
        return titles;
    };
    controller->showExpander();
    controller->showKDW();
    controller->showKDW2();
    controller->showKDW();
    controller->showKy();
    EXPECT_EQ(shownTitles(),
              (std::multiset<std::string>{"Tessel", "Tessel 24-Channel Unit", "Tessel Expander",
                                          "Tessel KDW", "Tessel KDW2"}));
}

TEST_F(UnitWindowsTest, TheUnitMenuActsOnTheShownWindow) {
    // One group exists before the menu is built, so the Add submenu should list exactly "Drums".
    ASSERT_TRUE(controller->tesselModel()->selectedTesselLayer()->buttonGroups().create("Drums"));
    controller->showKy();
    const auto selectorsOf = [](PictureWindow& window) {
        std::vector<GroupSelectorButton*> selectors;
        for (SurfaceView* view : window.views()) {
            if (auto* selector = dynamic_cast<GroupSelectorButton*>(view)) {
                selectors.push_back(selector);
            }
        }
        return selectors;
    };
    // The visible picture window that has group selectors is taken as the 24-channel window; if
    // several match, the last one found is kept.
    PictureWindow* ky = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* window = dynamic_cast<PictureWindow*>(widget);
        if (window && window->isVisible() && !selectorsOf(*window).empty()) {
            ky = window;
        }
    }
    ASSERT_NE(ky, nullptr);
    // Bringing this window to the front is what puts the 24-Channel menu into the bar.
    controller->handleMainWindowChange(ky);
    QMenu* unitMenu = nullptr;
    for (QAction* menu : main->menuBar()->actions()) {
        unitMenu = menu->text() == "24-Channel" ? menu->menu() : unitMenu;
    }
    ASSERT_NE(unitMenu, nullptr);
    const auto item = [&](const QString& title) {
        for (QAction* found : unitMenu->actions()) {
            if (found->text() == title) {
                return found;
            }
        }
        throw std::logic_error("no item " + title.toStdString());
    };
    QAction* addTo = item("Add Selection to Group");

    // aboutToShow is emitted by hand so the menu refreshes its items; with no selectors picked,
    // Add is disabled.
    emit unitMenu->aboutToShow();
    EXPECT_FALSE(addTo->isEnabled());
    // Selectors 2 and 5 are picked; triggering the group item then stores their tags as the
    // strings "2" and "5", and the driver must receive the button-groups message.
    for (GroupSelectorButton* selector : selectorsOf(*ky)) {
        if (selector->tag() == 2 || selector->tag() == 5) {
            QTest::mouseClick(selector, Qt::LeftButton);
        }
    }
    emit unitMenu->aboutToShow();
    ASSERT_TRUE(addTo->isEnabled());
    ASSERT_EQ(addTo->menu()->actions().size(), 1);
    EXPECT_EQ(addTo->menu()->actions()[0]->text(), "Drums");
    addTo->menu()->actions()[0]->trigger();
    const auto* group = controller->tesselModel()->selectedTesselLayer()->buttonGroups().at(0);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->members, (std::vector<std::string>{"2", "5"}));
    EXPECT_TRUE(driver.waitFor(common::message::kTesselKyButtonGroups));

    // Another window in front takes the menu out of the bar.
    controller->handleMainWindowChange(main->window());
    // Once the main window is in front, no menu titled "24-Channel" may remain in the bar.
    for (QAction* menu : main->menuBar()->actions()) {
        EXPECT_NE(menu->text(), "24-Channel");
    }
}

}  // namespace
}  // namespace vnl::surface::test
