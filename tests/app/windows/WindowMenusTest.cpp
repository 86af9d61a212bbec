// The application's menus as a user reaches them: from the context menu of
// every picture window and from the menu bar of every framed window, each
// window opens through its menu item (a minimised one comes back, the
// inspector behind other windows comes forward); the
// 24-channel unit's menu is there while its window is in front; shortcuts
// work in every window, also after their menu was last seen with the command
// disabled.

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMenuBar>
#include <functional>
#include <string>

#include "app/inspector/InspectorController.h"
#include "app/model/TesselModelData.h"
#include "app/model/VNLModelData.h"
#include "app/shell/MenuItem.h"
#include "app/shell/VNLNotifications.h"
#include "app/surface/kit/GroupSelectorButton.h"
#include "app/windows/ButtonCopySheet.h"
#include "tests/app/windows/WindowsFixture.h"

namespace vnl::surface::test {
namespace {

// Window titles the tests look windows up by. shownWindowTitled compares titles exactly, so if a
// window's title changes, these lookups return null and the ASSERT_NE checks fail.
constexpr char kMainTitle[] = "Tessel";
constexpr char kExpanderTitle[] = "Tessel Expander";
constexpr char kKyTitle[] = "Tessel 24-Channel Unit";

// Returns the first visible top-level widget whose title matches exactly, or null. Hidden windows
// are skipped, so a window the test has hidden counts as not shown even though it still exists.
QWidget* shownWindowTitled(const QString& title) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->windowTitle() == title) {
            return widget;
        }
    }
    return nullptr;
}

// Searches in list order for exact text and returns the first match, or null. Titles must match
// character for character, including the trailing ellipsis of "Copy Buttons…".
QAction* itemTitled(const QList<QAction*>& items, const QString& title) {
    for (QAction* item : items) {
        if (item->text() == title) {
            return item;
        }
    }
    return nullptr;
}

// Each test starts from the main window with the inspector factory installed. SetUp waits until
// the controller reports it is awake, so the menus built at launch exist before any menu is read.
class WindowMenusTest : public WindowsFixture {
  protected:
    void SetUp() override {
        startWithMainWindow(&inspector::InspectorController::makeInspector);
        // If processUntil gives up before amIAwake holds, the ASSERT ends SetUp and the test body
        // does not run.
        ASSERT_TRUE(shell::test::processUntil([&] { return controller->amIAwake(); }));
    }
    // A context menu opened by menusOf would otherwise remain the active popup widget when the
    // next test starts.
    void TearDown() override { closePopups(); }

    static void closePopups() {
        // Loops because closing one popup can leave another one active; it ends only when no popup
        // remains.
        while (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
        }
    }

    // The menus a window offers: those of its bar, or of the context menu a
    // right click on it opens.
    QList<QAction*> menusOf(QWidget& window) {
        // Windows that have a bar from the window menus answer with the bar's actions. Windows
        // without one fall through to the context-menu path below.
        if (QMenuBar* bar = controller->windowMenus().barOf(window)) {
            // The bar must be visible relative to the window, not merely exist.
            EXPECT_TRUE(bar->isVisibleTo(&window));
            return bar->actions();
        }
        // Earlier popups are closed first, so the activePopupWidget read below can only be the
        // menu this click opened.
        closePopups();
        // The click carries both the window-local point (4, 4) and its global position, as a real
        // right click would.
        const QPoint inside(4, 4);
        QContextMenuEvent click(QContextMenuEvent::Mouse, inside, window.mapToGlobal(inside));
        QApplication::sendEvent(&window, &click);
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // When no popup came up the list is empty, so itemTitled returns null and choose reports
        // the menu as missing.
        return popup ? popup->actions() : QList<QAction*>{};
    }

    // Opens the menu as a user does, checks the item can be chosen and
    // chooses it; false when the window offers no such item.
    bool choose(QWidget& window, const QString& menuTitle, const QString& itemTitle) {
        // menuTitle names a top-level entry such as "Window"; the entry's menu() is the submenu
        // that holds the item.
        QAction* title = itemTitled(menusOf(window), menuTitle);
        QMenu* menu = title ? title->menu() : nullptr;
        // ADD_FAILURE rather than ASSERT lets the helper return false. Callers wrap the result in
        // EXPECT or ASSERT to decide whether the test goes on.
        if (!menu) {
            ADD_FAILURE() << "no menu " << menuTitle.toStdString() << " in "
                          << window.windowTitle().toStdString();
            return false;
        }
        // aboutToShow is emitted by hand so whatever is connected to it can set enabled states
        // before the item is checked, as when a user opens the menu.
        emit menu->aboutToShow();
        QAction* item = itemTitled(menu->actions(), itemTitle);
        if (!item || !item->isEnabled()) {
            ADD_FAILURE() << itemTitle.toStdString() << (item ? " is disabled" : " is missing");
            return false;
        }
        // The menu is hidden and popups closed before trigger, so the command runs with no menu
        // open, as after a real click.
        emit menu->aboutToHide();
        closePopups();
        item->trigger();
        // One round of event processing lets queued show or raise work happen before the caller
        // checks the result.
        QCoreApplication::processEvents();
        return true;
    }

    QWidget* inspectorWindow() { return controller->inspectorWindow(); }
};

// One menu path, and a predicate that tells whether the window it should open is currently shown.
struct Target {
    const char* menu;
    const char* item;
    std::function<bool()> shown;
};

TEST_F(WindowMenusTest, EveryWindowOpensFromTheMenusOfEveryOtherWindow) {
    // The expander and the summary are opened first so they can be found by title as sources
    // below.
    controller->showExpander();
    controller->showSummary();
    ASSERT_NE(inspectorWindow(), nullptr);
    const auto titled = [](const char* title) {
        return [title] { return shownWindowTitled(title) != nullptr; };
    };
    // Four targets are under Window; the about box is reached through the application's own menu.
    const std::vector<Target> targets = {
        {"Window", "Main Window", titled(kMainTitle)},
        {"Window", "Inspector", [this] { return inspectorWindow()->isVisible(); }},
        {"Window", "Keyset Summary", [this] { return controller->keysetSummaryIsVisible(); }},
        {"Window", "Expander", titled(kExpanderTitle)},
        {"TesselQV", "About TesselQV", titled("About TesselQV")},
    };
    // QPointer turns a source that is deleted during the loop into null rather than a dangling
    // pointer, and the ASSERT_NE then stops the test.
    const std::vector<QPointer<QWidget>> sources = {
        main->window(), shownWindowTitled(kExpanderTitle), inspectorWindow(),
        shownWindowTitled("Keyset Summary")};
    for (QWidget* source : sources) {
        ASSERT_NE(source, nullptr);
        for (const Target& target : targets) {
            SCOPED_TRACE(source->windowTitle().toStdString() + " -> " + target.item);
            std::vector<QWidget*> closed;
            // Every other visible top-level window is hidden, so a target starts out not shown
            // unless it is the source itself. Menus are excluded because a QMenu is a top-level
            // widget too.
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (window != source && window->isVisible() && !window->inherits("QMenu")) {
                    window->hide();
                    closed.push_back(window);
                }
            }
            // A window is not asked to open itself.
            if (!target.shown()) {
                EXPECT_TRUE(choose(*source, target.menu, target.item));
                EXPECT_TRUE(target.shown());
            }
            // The windows are shown again so that later targets and sources find them by title.
            for (QWidget* window : closed) {
                window->show();
            }
        }
    }

    // A locked keyset disables the inspector's panes, not its menus, which
    // hold the command that unlocks.
    controller->setKeysetLockState(true);
    // The inspector is a framed window, so barOf gives it a bar. The bar must stay enabled while
    // the keyset is locked.
    EXPECT_TRUE(controller->windowMenus().barOf(*inspectorWindow())->isEnabled());
    // The unlock item's text is built from the selected keyset's name, so it has to match the
    // menu's wording exactly.
    const std::string name = controller->modelData()->selectedKeyset()->name().value_or("");
    ASSERT_TRUE(choose(*inspectorWindow(), "Keyset",
                       QString::fromStdString("Unlock " + name + " keyset")));
    EXPECT_FALSE(controller->modelData()->selectedKeyset()->locked());
}

TEST_F(WindowMenusTest, AMinimisedWindowComesBackThroughItsMenuItem) {
    controller->showExpander();
    // Pairs each Window item with the window it should bring back.
    const struct {
        const char* item;
        QWidget* window;
    } minimised[] = {{"Inspector", inspectorWindow()},
                     {"Expander", shownWindowTitled(kExpanderTitle)}};
    for (const auto& m : minimised) {
        SCOPED_TRACE(m.item);
        ASSERT_NE(m.window, nullptr);
        m.window->showMinimized();
        // The test waits until the window reports that it is minimised, so the item acts on a
        // window that really is minimised.
        ASSERT_TRUE(shell::test::processUntil([&] { return m.window->isMinimized(); }));
        // The item is chosen from the main window's menus, not from the minimised window itself.
        ASSERT_TRUE(choose(*main->window(), "Window", m.item));
        EXPECT_TRUE(shell::test::processUntil([&] { return !m.window->isMinimized(); }));
        EXPECT_TRUE(m.window->isVisible());
    }
}

// Hidden behind another window the inspector is one menu item away: the
// item stays on until the inspector is the window in front.
TEST_F(WindowMenusTest, TheInspectorItemStaysOnUntilTheInspectorIsInFront) {
    controller->showSummary();
    QWidget* summary = shownWindowTitled("Keyset Summary");
    ASSERT_NE(summary, nullptr);
    // The summary is brought to the front, leaving the inspector visible but not active.
    summary->activateWindow();
    ASSERT_TRUE(shell::test::processUntil([&] { return summary->isActiveWindow(); }));
    ASSERT_TRUE(inspectorWindow()->isVisible());
    // Even though the inspector is visible, the item must still be enabled because the inspector
    // is behind.
    EXPECT_TRUE(choose(*summary, "Window", "Inspector"));

    inspectorWindow()->activateWindow();
    ASSERT_TRUE(shell::test::processUntil([&] { return inspectorWindow()->isActiveWindow(); }));
    // Validation is asked for directly with a MenuItem that carries only the action. Once the
    // inspector is active, validateMenuItem must refuse the item.
    shell::MenuItem item;
    item.action = shell::MenuAction::showInspector;
    EXPECT_FALSE(controller->validateMenuItem(item));
}

TEST_F(WindowMenusTest, EachUnitWindowOpensFromTheMenusWhileItsUnitIsOn) {
    struct Unit {
        // Pointer to the model setter that switches the unit on or off.
        void (app::TesselModelData::*flag)(bool);
        const char* item;
        const char* title;
    };
    const Unit units[] = {
        {&app::TesselModelData::setStandaloneKDW, "KDW", "Tessel KDW"},
        {&app::TesselModelData::setStandaloneKDW2, "KDW2", "Tessel KDW2"},
        {&app::TesselModelData::setStandaloneKy, "24-Channel Unit", kKyTitle},
    };
    const std::vector<QWidget*> sources = {main->window(), inspectorWindow()};
    for (const Unit& unit : units) {
        SCOPED_TRACE(unit.item);
        (controller->tesselModel()->*unit.flag)(true);
        for (QWidget* source : sources) {
            // Hides the window that the previous source opened, so each source has to open it
            // again itself.
            if (QWidget* shown = shownWindowTitled(unit.title)) {
                shown->hide();
            }
            ASSERT_TRUE(choose(*source, "Window", unit.item));
            EXPECT_NE(shownWindowTitled(unit.title), nullptr);
        }
        (controller->tesselModel()->*unit.flag)(false);
    }
}

TEST_F(WindowMenusTest, TheTwentyFourChannelMenuOpensFromItsWindowAndOnlyThere) {
    controller->tesselModel()->setStandaloneKy(true);
    ASSERT_TRUE(choose(*main->window(), "Window", "24-Channel Unit"));
    QWidget* ky = shownWindowTitled(kKyTitle);
    ASSERT_NE(ky, nullptr);
    // The dynamic_cast to a reference throws std::bad_cast if the unit's window is not a
    // PictureWindow, which ends the test with an exception.
    for (SurfaceView* view : dynamic_cast<PictureWindow&>(*ky).views()) {
        auto* selector = dynamic_cast<GroupSelectorButton*>(view);
        if (selector && selector->tag() == 3) {
            QTest::mouseClick(selector, Qt::LeftButton);
        }
    }

    // While the main window is the one asked, the unit's menu is not among its menus.
    EXPECT_EQ(itemTitled(menusOf(*main->window()), "24-Channel"), nullptr);
    ASSERT_TRUE(choose(*ky, "24-Channel", "Copy Buttons…"));
    ButtonCopySheet* sheet = nullptr;
    // Keeps the last visible sheet found among the window's children; hidden sheets are ignored.
    for (auto* made : ky->findChildren<ButtonCopySheet*>()) {
        sheet = made->isVisible() ? made : sheet;
    }
    ASSERT_NE(sheet, nullptr) << "no copy sheet shown";
    // Closes the sheet with result code 0 before the menus are read again.
    sheet->done(0);

    // The unit's own commands stay with it: its Close is in its menu alone.
    EXPECT_EQ(itemTitled(menusOf(*main->window()), "Close"), nullptr);
    ASSERT_NE(itemTitled(menusOf(*ky), "24-Channel"), nullptr);
    // Each menusOf call opens the menu afresh, so this Close comes from a new reading of the
    // unit's menus.
    QAction* close = itemTitled(menusOf(*ky), "Close");
    ASSERT_NE(close, nullptr);
    // The popup is closed before the action runs, so Close acts with no menu open.
    closePopups();
    close->trigger();
    // No events are processed after trigger, so the window must be hidden before trigger returns.
    EXPECT_FALSE(ky->isVisible());
}

TEST_F(WindowMenusTest, ShortcutsWorkInEveryWindowAfterTheirMenuShowedThemDisabled) {
    QWidget* picture = main->window();
    QWidget* framed = inspectorWindow();
    ASSERT_NE(framed, nullptr);
    for (QWidget* window : {picture, framed}) {
        SCOPED_TRACE(window->windowTitle().toStdString());
        // The Edit menu seen with nothing to undo.
        QAction* editTitle = itemTitled(menusOf(*window), "Edit");
        ASSERT_NE(editTitle, nullptr);
        QMenu* edit = editTitle->menu();
        // Only the show hook runs here. Nothing has been done yet, so Undo must be disabled.
        emit edit->aboutToShow();
        // value(0) gives null for an empty menu, and the next ASSERT catches that.
        QAction* undoItem = edit->actions().value(0);
        ASSERT_TRUE(undoItem && undoItem->text().startsWith("Undo"));
        ASSERT_FALSE(undoItem->isEnabled());
        emit edit->aboutToHide();
        closePopups();

        shell::UndoManager& undo = controller->undoManager();
        // Empties the undo stack; the menu action that follows must leave exactly something to
        // undo, which canUndo then checks.
        undo.removeAllActions();
        controller->performMenuAction(shell::MenuAction::handleSetAllMenuItems, 0);
        ASSERT_TRUE(undo.canUndo());

        // The window is raised and activated so the key click reaches the active window.
        // qWaitForWindowActive fails the test if activation never comes.
        window->raise();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        // Ctrl+Z must undo even though the Undo item was last seen disabled. canRedo then confirms
        // that the step moved to the redo side.
        QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_FALSE(undo.canUndo());
        EXPECT_TRUE(undo.canRedo());
    }
}

}  // namespace
}  // namespace vnl::surface::test
