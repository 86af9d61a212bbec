/*
 * Builds the application's menu bar and ties each item to a controller command. bind() stores a
 * MenuAction and an integer tag on the QAction as dynamic properties, describe() reads them back
 * into a MenuItem, and the item's triggered handler passes that pair to performMenuAction. Each
 * menu made by addMenu or addSubmenu is validated on aboutToShow, where validateMenuItem decides
 * the item's enabled state, tick, title and tooltip, and released on aboutToHide unless a sheet is
 * open. Actions without the command property, such as Quit, separators and the "Edit the keyset
 * of:" label, are skipped by validation and release.
 */
#include "app/shell/MainMenu.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>
#include <functional>
#include <vector>

#include "app/shell/TesselController.h"

namespace vnl::shell {

namespace {

// Dynamic property names on each QAction; an action lacking kActionProperty is treated as carrying
// no command.
constexpr char kActionProperty[] = "vnlMenuAction";
constexpr char kTagProperty[] = "vnlMenuTag";

// The 24-channel unit's own items, by the tag its controller reads.
enum TesselKyItem : std::int64_t {
    // These values travel as the tag of handleTesselKyMenuItems; kAddToGroup, kDeleteGroup and
    // kSelectGroup go on submenu title actions instead of plain items.
    kCreateGroup = 0,
    kAddToGroup = 1,
    kRemoveFromGroups = 2,
    kDeleteGroup = 3,
    kSelectGroup = 4,
    kDeselectAllGroupSelectors = 5,
    kCopyButtons = 6,
};

// Titles of the emulation modes and of the "Set All Controls to" modes, by tag.
const char* const kEmulationTitles[] = {"No Emulation", "Emulation Mode A", "Emulation Mode B",
                                        "Emulation Mode C"};
// The array index is the tag sent with the command, so reordering the titles changes which mode
// each item asks for.
const char* const kSetAllTitles[] = {"Developer Mode", "Native MIDI", "Emulation",
                                     "Raw Ethernet"};

// The desktop's key for preferences; most Linux desktops define none, and
// their applications use Ctrl+Comma.
QKeySequence preferencesShortcut() {
    const QList<QKeySequence> desktop = QKeySequence::keyBindings(QKeySequence::Preferences);
    // The first platform binding wins; an empty list falls back to Ctrl+Comma.
    return desktop.isEmpty() ? QKeySequence(Qt::CTRL | Qt::Key_Comma) : desktop.front();
}

}  // namespace

void MainMenu::addKeysetCommands(QMenu& keyset, VNLController& controller) {
    // Tag 0 is used by every command that has no variants.
    addCommand(keyset, QObject::tr("New Keyset…"), MenuAction::handleNewKeyset, 0, controller)
        ->setShortcut(QKeySequence::New);
    addCommand(keyset, QObject::tr("Import Keyset…"), MenuAction::handleImportKeyset, 0,
               controller);
    addCommand(keyset, QObject::tr("Export Keyset…"), MenuAction::handleExportKeyset, 0,
               controller);
    keyset.addSeparator();
    addCommand(keyset, QObject::tr("Copy Keyset"), MenuAction::handleCopyKeyset, 0, controller);
    addCommand(keyset, QObject::tr("Paste Keyset"), MenuAction::handlePasteKeyset, 0, controller);
    addCommand(keyset, QObject::tr("Clear Keyset"), MenuAction::handleClearKeyset, 0, controller);
    addCommand(keyset, QObject::tr("Delete Keyset"), MenuAction::handleDeleteKeyset, 0,
               controller);
    keyset.addSeparator();
    addCommand(keyset, QObject::tr("Lock Keyset"), MenuAction::handleLockUnlockMenu, 0,
               controller);
    addCommand(keyset, QObject::tr("Control Surface Owner"), MenuAction::handleOwnerMenu, 0,
               controller);
    addCommand(keyset, QObject::tr("One-Touch Record"), MenuAction::handleSetOneTouchRecord, 0,
               controller);
    addCommand(keyset, QObject::tr("One-Touch Record for New Keysets"),
               MenuAction::handleDefaultOneTouchRecord, 0, controller);
    QMenu* setAll = addSubmenu(keyset, QObject::tr("Set All Controls to"), controller);
    // Tags run 0 to 3 in array order, e.g. "Native MIDI" is sent as tag 1.
    for (std::size_t tag = 0; tag < std::size(kSetAllTitles); ++tag) {
        addCommand(*setAll, QObject::tr(kSetAllTitles[tag]), MenuAction::handleSetAllMenuItems,
                   static_cast<std::int64_t>(tag), controller);
    }
    QMenu* emulation = addSubmenu(keyset, QObject::tr("Emulation"), controller);
    for (std::size_t tag = 0; tag < std::size(kEmulationTitles); ++tag) {
        addCommand(*emulation, QObject::tr(kEmulationTitles[tag]), MenuAction::handleEmulationMenu,
                   static_cast<std::int64_t>(tag), controller);
    }
    QMenu* keysets = addSubmenu(keyset, QObject::tr("Keysets"), controller);
    // This label has no bound command, so validate and release never touch it and it stays
    // disabled.
    keysets->addAction(QObject::tr("Edit the keyset of:"))->setEnabled(false);
    // The controller receives the submenu directly; its items are not added here.
    controller.setKeysetsMenu(keysets);
    keyset.addSeparator();
}

void MainMenu::bind(QAction& item, MenuAction action, std::int64_t tag) {
    // The action is stored as int and cast back in describe; the tag as qlonglong so all 64 bits
    // survive the QVariant.
    item.setProperty(kActionProperty, static_cast<int>(action));
    item.setProperty(kTagProperty, static_cast<qlonglong>(tag));
}

bool MainMenu::describe(const QAction& item, MenuItem& out) {
    const QVariant action = item.property(kActionProperty);
    // Not a command: the caller skips the item, and out is left unchanged.
    if (!action.isValid()) {
        return false;
    }
    // toolTip is not written here, so it keeps whatever the caller's MenuItem held, empty for the
    // fresh ones used in this file.
    out.action = static_cast<MenuAction>(action.toInt());
    out.tag = item.property(kTagProperty).toLongLong();
    out.title = item.text().toStdString();
    out.enabled = item.isEnabled();
    out.checked = item.isChecked();
    return true;
}

QAction* MainMenu::addCommand(QMenu& menu, const QString& title, MenuAction action,
                              std::int64_t tag, VNLController& controller) {
    QAction* item = menu.addAction(title);
    bind(*item, action, tag);
    // The item is described again at trigger time, so a bind() made after addCommand is what runs;
    // with the controller as context the connection ends when the controller is destroyed.
    QObject::connect(item, &QAction::triggered, &controller, [item, &controller] {
        MenuItem described;
        if (describe(*item, described)) {
            controller.performMenuAction(described.action, described.tag);
        }
    });
    return item;
}

void MainMenu::validate(QMenu& menu, const VNLController& controller) {
    for (QAction* item : menu.actions()) {
        MenuItem described;
        if (!describe(*item, described)) {
            continue;
        }
        // Snapshots taken before the controller may rewrite described, so only the fields it
        // changed are pushed back to Qt.
        const std::string before = described.title;
        const bool ticked = described.checked;
        item->setEnabled(controller.validateMenuItem(described));
        // An item becomes checkable only when the controller flips its tick: a never-ticked item
        // whose controller sets checked to true is made checkable and ticked, while one left
        // unchanged is not touched.
        if (described.checked != ticked) {
            item->setCheckable(true);
            item->setChecked(described.checked);
        }
        if (described.title != before) {
            item->setText(QString::fromStdString(described.title));
        }
        // Always set, so an empty toolTip from the controller clears one left from an earlier
        // opening.
        item->setToolTip(QString::fromStdString(described.toolTip));
    }
}

// Only bound items are enabled again, so labels disabled at build time stay disabled.
void MainMenu::release(QMenu& menu) {
    for (QAction* item : menu.actions()) {
        MenuItem described;
        if (describe(*item, described)) {
            item->setEnabled(true);
        }
    }
}

namespace {

// Every menu of the bar and their submenus, each once.
void forEachMenu(const QMenuBar& bar, const std::function<void(QMenu&)>& apply) {
    // The vector is both the queue and the visited set of a breadth-first walk; the find keeps a
    // submenu reachable from two menus from being applied twice.
    std::vector<QMenu*> menus;
    for (QAction* title : bar.actions()) {
        if (QMenu* menu = title->menu()) {
            menus.push_back(menu);
        }
    }
    // Indexed rather than iterated because push_back below may reallocate the vector while the
    // loop runs.
    for (std::size_t next = 0; next < menus.size(); ++next) {
        apply(*menus[next]);
        for (QAction* item : menus[next]->actions()) {
            QMenu* sub = item->menu();
            if (sub && std::find(menus.begin(), menus.end(), sub) == menus.end()) {
                menus.push_back(sub);
            }
        }
    }
}

}  // namespace

void MainMenu::validateAll(const QMenuBar& bar, const VNLController& controller) {
    forEachMenu(bar, [&controller](QMenu& menu) { validate(menu, controller); });
}

void MainMenu::releaseAll(const QMenuBar& bar) {
    forEachMenu(bar, [](QMenu& menu) { release(menu); });
}

void MainMenu::validateWhileShown(QMenu& menu, VNLController& controller) {
    QMenu* shown = &menu;
    // The menu pointer is captured, and the controller is the context, so neither lambda runs
    // after the controller is gone.
    QObject::connect(shown, &QMenu::aboutToShow, &controller,
                     [shown, &controller] { validate(*shown, controller); });
    QObject::connect(shown, &QMenu::aboutToHide, &controller, [shown, &controller] {
        // While a sheet is open, the validated states stay in place after closing instead of every
        // bound item being re-enabled.
        if (controller.sheetIsOpen()) {
            validate(*shown, controller);
        } else {
            release(*shown);
        }
    });
}

QMenu* MainMenu::addMenu(QMenuBar& bar, const QString& title, VNLController& controller) {
    QMenu* menu = bar.addMenu(title);
    validateWhileShown(*menu, controller);
    return menu;
}

QMenu* MainMenu::addSubmenu(QMenu& parent, const QString& title, VNLController& controller) {
    QMenu* menu = parent.addMenu(title);
    validateWhileShown(*menu, controller);
    return menu;
}

void MainMenu::build(QMenuBar& bar, TesselController& controller) {
    // Each top-level menu goes through addMenu so it gets the validate and release hooks.
    QMenu* application = addMenu(bar, QObject::tr("TesselQV"), controller);
    addCommand(*application, QObject::tr("About TesselQV"), MenuAction::showAboutBox, 0,
               controller);
    application->addSeparator();
    addCommand(*application, QObject::tr("Preferences…"), MenuAction::showPreferencePanel, 0,
               controller)
        ->setShortcut(preferencesShortcut());
    application->addSeparator();
    addCommand(*application, QObject::tr("Install…"), MenuAction::handleInstall, 0, controller);
    addCommand(*application, QObject::tr("Uninstall…"), MenuAction::handleUninstall, 0, controller);
    application->addSeparator();
    // Quit is left unbound, so validation never disables it and it calls QApplication::quit
    // directly.
    QAction* quit = application->addAction(QObject::tr("Quit TesselQV"));
    quit->setShortcut(QKeySequence::Quit);
    QObject::connect(quit, &QAction::triggered, qApp, &QApplication::quit);

    QMenu* keyset = addMenu(bar, QObject::tr("Keyset"), controller);
    addKeysetCommands(*keyset, controller);
    addCommand(*keyset, QObject::tr("Set Ethernet Port for Keyset…"), MenuAction::showAppPortPanel,
               0, controller);
    addCommand(*keyset, QObject::tr("Reverse R and B Buttons"), MenuAction::reverseRBButtons, 0,
               controller);

    QMenu* edit = addMenu(bar, QObject::tr("Edit"), controller);
    // A greyed Undo or Redo says which lock holds it.
    edit->setToolTipsVisible(true);
    addCommand(*edit, QObject::tr("Undo"), MenuAction::undo, 0, controller)
        ->setShortcut(QKeySequence::Undo);
    addCommand(*edit, QObject::tr("Redo"), MenuAction::redo, 0, controller)
        ->setShortcut(QKeySequence::Redo);
    edit->addSeparator();
    addCommand(*edit, QObject::tr("End Capture"), MenuAction::handleEndCapture, 0, controller)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));

    // Every window of the application; each is made when first asked for.
    QMenu* window = addMenu(bar, QObject::tr("Window"), controller);
    addCommand(*window, QObject::tr("Main Window"), MenuAction::showMainWindow, 0, controller);
    addCommand(*window, QObject::tr("Inspector"), MenuAction::showInspector, 0, controller);
    addCommand(*window, QObject::tr("Keyset Summary"), MenuAction::showSummary, 0, controller);
    window->addSeparator();
    // The order must match TesselController::kUnitWindowTitles, whose entry at the same index
    // titles each item.
    const MenuAction unitWindows[] = {MenuAction::showExpander, MenuAction::showKDW,
                                      MenuAction::showKDW2, MenuAction::showKy};
    for (std::size_t unit = 0; unit < std::size(unitWindows); ++unit) {
        addCommand(*window, QObject::tr(TesselController::kUnitWindowTitles[unit]),
                   unitWindows[unit], 0, controller);
    }

    // The connection menu's title item shows the state as a picture, its one
    // item as text.
    QMenu* connection = addMenu(bar, QObject::tr("Connection"), controller);
    QAction* reconnect = addCommand(*connection, QObject::tr("Reconnect"),
                                    MenuAction::attemptReconnect, 0, controller);
    // menuAction() is the menu's title item in the bar, which the controller receives apart from
    // the Reconnect item.
    controller.setConnectionMenu(connection->menuAction());
    controller.setConnectionMenuItem(reconnect);

    // Not in the bar until the 24-channel unit's window comes to the front.
    auto* ky = new QMenu(QObject::tr("24-Channel"), &bar);
    // Made with the bar as parent but not added to it, so it is deleted with the bar; it is hooked
    // here by hand because addMenu would insert it into the bar.
    validateWhileShown(*ky, controller);
    addCommand(*ky, QObject::tr("Create Group from Selection"), MenuAction::handleTesselKyMenuItems,
               kCreateGroup, controller);
    // The three group submenus are created empty and passed to the controller at the end.
    QMenu* addTo = addSubmenu(*ky, QObject::tr("Add Selection to Group"), controller);
    addCommand(*ky, QObject::tr("Remove Selected Buttons from Groups"),
               MenuAction::handleTesselKyMenuItems, kRemoveFromGroups, controller);
    QMenu* remove = addSubmenu(*ky, QObject::tr("Delete Group"), controller);
    QMenu* select = addSubmenu(*ky, QObject::tr("Select Group"), controller);
    addCommand(*ky, QObject::tr("Deselect All Group Selectors"),
               MenuAction::handleTesselKyMenuItems, kDeselectAllGroupSelectors, controller);
    addCommand(*ky, QObject::tr("Copy Buttons…"), MenuAction::handleTesselKyMenuItems, kCopyButtons,
               controller);
    // The submenus' titles are enabled by the unit's rules for their tags.
    bind(*addTo->menuAction(), MenuAction::handleTesselKyMenuItems, kAddToGroup);
    // With these bindings describe succeeds for the title actions, so validating the 24-Channel
    // menu can disable a submenu title, and a disabled title keeps that submenu from opening until
    // release enables it again.
    bind(*remove->menuAction(), MenuAction::handleTesselKyMenuItems, kDeleteGroup);
    bind(*select->menuAction(), MenuAction::handleTesselKyMenuItems, kSelectGroup);
    controller.setMainMenu(&bar);
    // Called last, once every submenu exists.
    controller.setTesselKyMenu(ky, addTo, remove, select);
}

}  // namespace vnl::shell
