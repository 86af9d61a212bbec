// The product controller: the stand-alone units' windows and switches, the
// 24-channel unit's menu, radio controls and the hardware finish.

#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <map>
#include <string>
#include <vector>

#include "VNLCommon/MessageCodes.h"
#include "app/shell/MainMenu.h"
#include "app/shell/VNLNotifications.h"
#include "tests/app/shell/ShellFixture.h"

namespace vnl::shell::test {
namespace {

using namespace std::chrono_literals;
using namespace common::message;

// Records each forwarded command as text in `calls`, shows an empty widget as its window, and
// answers validation with true only for tag 0.
class FakeUnitWindow : public TesselKyWindowController {
  public:
    QWidget* window() override { return &widget; }
    void addSelectionToGroup(std::int64_t group) override {
        calls.push_back("add " + std::to_string(group));
    }
    void deleteGroup(std::int64_t group) override {
        calls.push_back("delete " + std::to_string(group));
    }
    void selectGroup(std::int64_t group) override {
        calls.push_back("select " + std::to_string(group));
    }
    bool validateTesselKyMenuItem(std::int64_t tag) const override { return tag == 0; }
    void handleTesselKyMenuItems(std::int64_t tag) override {
        calls.push_back("item " + std::to_string(tag));
    }
    void groupsDidChange() override { calls.push_back("groups changed"); }

    QWidget widget;
    std::vector<std::string> calls;
};

// The product controller with fake unit windows, kept by nib name.
class UnitsController : public TestController {
  public:
    using TestController::TestController;
    // Non-owning pointers to the windows the controller asked for, keyed by nib name; a later
    // window with the same nib replaces the entry.
    std::map<std::string, FakeUnitWindow*> made;

  protected:
    std::unique_ptr<UnitWindowController> makeUnitWindowController(
        const std::string& nib) override {
        auto unit = std::make_unique<FakeUnitWindow>();
        made[nib] = unit.get();
        return unit;
    }
    std::unique_ptr<TesselKyWindowController> makeTesselKyController() override {
        auto unit = std::make_unique<FakeUnitWindow>();
        made["TesselKy"] = unit.get();
        return unit;
    }
};

class ProductControllerTest : public ShellFixture {
  protected:
    // Only the driver is opened here; each test builds the controller itself with startWith so
    // that it can set a stand-alone flag at the right moment.
    void SetUp() override { ASSERT_TRUE(driver.open()); }

    // Follows the launch order: construct, build the window, awakeFromNib, then windowIsAwake and
    // applicationDidFinishLaunching. A given flag is set between awakeFromNib and windowIsAwake,
    // so the controller already sees it when the window wakes; a null flag starts with no
    // stand-alone unit.
    void startWith(void (app::TesselModelData::*flag)(bool)) {
        auto made =
            std::make_unique<UnitsController>(ShellContext{loop, timers, *defaults, notifications});
        // The raw pointer is taken before the move so tests can still reach `made` after ownership
        // passes to `controller`.
        units = made.get();
        controller = std::move(made);
        window = std::make_unique<ShellMainWindow>(*controller);
        controller->awakeFromNib();
        if (flag) {
            (controller->tesselModel()->*flag)(true);
        }
        controller->windowIsAwake();
        controller->applicationDidFinishLaunching();
    }

    bool visible(const char* nib) {
        // count() is checked first because operator[] on a missing nib would insert a null pointer
        // and then dereference it.
        return units->made.count(nib) && units->made[nib]->widget.isVisible();
    }

    QStringList menuTitles() {
        QStringList titles;
        for (QAction* menu : window->menuBar()->actions()) {
            titles << menu->text();
        }
        return titles;
    }

    UnitsController* units = nullptr;
};

// With the 24-channel unit stand-alone, the first time the main window becomes key its window
// opens, the driver gets kStandaloneKD with value 0, group 40 control 0 is selected, and a
// selection change is posted.
TEST_F(ProductControllerTest, FirstKeyOfTheMainWindowOpensTheStandaloneUnitAndTellsTheDriver) {
    startWith(&app::TesselModelData::setStandaloneKy);
    std::vector<std::string> posted;
    auto watch = notifications.addObserver<notification::VNLSelectionChange>(
        [&](const notification::VNLSelectionChange& n) {
            posted.push_back(std::to_string(n.group));
        });
    controller->windowDidBecomeKey(window.get());
    ASSERT_TRUE(driver.waitFor(kStandaloneKD));
    EXPECT_EQ(lastWord(kStandaloneKD), 0u);
    EXPECT_TRUE(visible("TesselKy"));
    EXPECT_EQ(controller->selectedGroup(), 40);
    EXPECT_EQ(controller->selectedControl(), 0);
    EXPECT_EQ(posted.back(), "40");

    // A second key event, followed by a wait, still leaves a single kStandaloneKD, so the message
    // is sent only the first time.
    controller->windowDidBecomeKey(window.get());
    processFor(30ms);
    EXPECT_EQ(driver.count(kStandaloneKD), 1u);
}

TEST_F(ProductControllerTest, WithKDWStandaloneOnlyItsWindowOpens) {
    startWith(&app::TesselModelData::setStandaloneKDW);
    controller->windowDidBecomeKey(window.get());
    EXPECT_TRUE(visible("TesselKDW"));
    // Only the KDW window is made, and no other unit's window.
    EXPECT_EQ(units->made.size(), 1u);
}

// The unit's menu comes with its window to the front, stays while the user
// works in a window that serves it (the inspector, a sheet), and goes when
// another surface window comes to the front or the unit's window closes.
TEST_F(ProductControllerTest, TheUnitMenuIsInTheBarWhileItsWindowIsTheLastSurfaceInFront) {
    startWith(&app::TesselModelData::setStandaloneKy);
    controller->showKy();
    QWidget* ky = &units->made["TesselKy"]->widget;
    ky->show();
    QWidget toolWindow;
    const QStringList before = menuTitles();

    // Two identical changes must add the menu once, which gives exactly one more title.
    controller->handleMainWindowChange(ky);
    controller->handleMainWindowChange(ky);
    QStringList with = menuTitles();
    ASSERT_EQ(with.size(), before.size() + 1);
    // The unit menu goes at kTesselKyMenuIndex, or at the end when the bar is shorter; for
    // example, an index of 5 with 4 titles puts it at 4.
    EXPECT_EQ(with.indexOf("24-Channel"),
              std::min<int>(TesselController::kTesselKyMenuIndex, before.size()));
    // A window that is not a surface window, and no window at all, both keep the menu.
    controller->handleMainWindowChange(&toolWindow);
    controller->handleMainWindowChange(nullptr);
    EXPECT_EQ(menuTitles(), with) << "the inspector in front keeps it";
    controller->handleMainWindowChange(window.get());
    EXPECT_EQ(menuTitles(), before);

    // With the unit's window hidden, bringing a non-surface window forward removes the menu.
    controller->handleMainWindowChange(ky);
    ky->hide();
    controller->handleMainWindowChange(&toolWindow);
    EXPECT_EQ(menuTitles(), before) << "the unit's window closed";
}

TEST_F(ProductControllerTest, GroupMenusFollowTheUnitsGroupsAndForwardTheirCommands) {
    startWith(&app::TesselModelData::setStandaloneKy);
    controller->showKy();
    FakeUnitWindow& ky = *units->made["TesselKy"];
    ASSERT_TRUE(controller->tesselModel()->selectedTesselLayer()->buttonGroups().create("Drums"));
    ASSERT_TRUE(controller->tesselModel()->selectedTesselLayer()->buttonGroups().create("Keys"));
    // Two groups exist before the menus are rebuilt, so each group menu should list both of them.
    controller->updateTesselKyGroupMenus();

    QMenu* unitMenu = nullptr;
    controller->handleMainWindowChange(&ky.widget);
    for (QAction* menu : window->menuBar()->actions()) {
        if (menu->text() == "24-Channel") {
            unitMenu = menu->menu();
        }
    }
    ASSERT_NE(unitMenu, nullptr);
    std::vector<QMenu*> groupMenus;
    for (QAction* item : unitMenu->actions()) {
        if (item->menu()) {
            groupMenus.push_back(item->menu());
        }
    }
    // The unit menu has three submenus, and each lists the groups in order, so Keys is the second
    // action.
    ASSERT_EQ(groupMenus.size(), 3u);
    for (QMenu* menu : groupMenus) {
        ASSERT_EQ(menu->actions().size(), 2);
        EXPECT_EQ(menu->actions()[1]->text(), "Keys");
    }
    // The second submenu's Keys item forwards a delete of group 1, and the menu's first item,
    // which the unit validates as tag 0, forwards item 0.
    groupMenus[1]->actions()[1]->trigger();
    unitMenu->actions()[0]->trigger();  // create group: the unit says yes
    EXPECT_EQ(ky.calls, (std::vector<std::string>{"delete 1", "item 0"}));

    controller->tesselModel()->selectedTesselLayer()->buttonGroups().remove(1);
    // After Keys is removed and the menus are rebuilt, the same QMenu objects list only Drums, so
    // the menus are refilled in place.
    controller->updateTesselKyGroupMenus();
    for (QMenu* menu : groupMenus) {
        ASSERT_EQ(menu->actions().size(), 1);
        EXPECT_EQ(menu->actions()[0]->text(), "Drums");
    }
}

TEST_F(ProductControllerTest, StandaloneSwitchesExcludeEachOtherAndOpenOrCloseTheirWindows) {
    startWith(nullptr);
    controller->showPreferencePanel();
    PreferencesSheet& sheet = *controller->preferencePanel();
    const std::vector<QCheckBox*> boxes{sheet.standaloneKDCheckBox, sheet.standaloneKDWCheckBox,
                                        sheet.kdw2CheckBox, sheet.standaloneKyCheckBox};
    for (QCheckBox* box : boxes) {
        EXPECT_TRUE(box->isEnabled());
    }
    // Checking one stand-alone box disables the other three and leaves its own box enabled.
    sheet.standaloneKDWCheckBox->setChecked(true);
    EXPECT_FALSE(sheet.standaloneKDCheckBox->isEnabled());
    EXPECT_TRUE(sheet.standaloneKDWCheckBox->isEnabled());
    EXPECT_FALSE(sheet.kdw2CheckBox->isEnabled());
    EXPECT_FALSE(sheet.standaloneKyCheckBox->isEnabled());

    // OK applies the sheet: the model flag is set, the KDW window shows, KDW2's window does not,
    // and the driver is told 1 for KDW and 0 for the 24-channel unit.
    sheet.okButton->click();
    EXPECT_TRUE(controller->tesselModel()->standaloneKDW());
    EXPECT_TRUE(visible("TesselKDW"));
    EXPECT_FALSE(visible("TesselKDW2"));
    // Waits until the 24-channel message arrives before the last words sent are read.
    ASSERT_TRUE(driver.waitFor(kStandaloneKy));
    EXPECT_EQ(lastWord(kStandaloneKDW), 1u);
    EXPECT_EQ(lastWord(kStandaloneKy), 0u);

    // Reopening the sheet and unchecking the box closes the KDW window; KDW2's window was never
    // created at all.
    controller->showPreferencePanel();
    sheet.standaloneKDWCheckBox->setChecked(false);
    sheet.okButton->click();
    EXPECT_FALSE(visible("TesselKDW"));
    EXPECT_EQ(units->made.count("TesselKDW2"), 0u);
}

TEST_F(ProductControllerTest, RadioControlsAndFinishes) {
    startWith(nullptr);
    int finishes = 0;
    auto watch = notifications.addObserver<notification::VNLHdwStyChg>(
        [&](const notification::VNLHdwStyChg&) { ++finishes; });
    controller->radioControllerChangedState(0x0808);  // Shift, off the F row
    // The radio state selects screen group 8, while the model's indexes become group 15 and
    // control 0, so the screen and model numbers differ.
    EXPECT_EQ(controller->selectedGroup(), 8);
    EXPECT_EQ(controller->modelDataGroupIndex(), 15);
    EXPECT_EQ(controller->modelDataControlIndex(), 0);

    // Both calls post a finish change, including the call with 7, so exactly two posts arrive.
    controller->setHardwareGraphics(1);
    controller->setHardwareGraphics(7);  // not a finish: shown as the dark one
    EXPECT_EQ(finishes, 2);
}

}  // namespace
}  // namespace vnl::shell::test
