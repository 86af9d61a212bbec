#pragma once
// The main menu: its menus and items, each item bound to a controller
// command and validated by the controller every time its menu opens (and
// again when it is chosen, so a shortcut cannot run a disabled command).
// Every window of ours shows these menus (see WindowMenus).

#include <QString>
#include <cstdint>

#include "app/shell/MenuItem.h"

class QAction;
class QMenu;
class QMenuBar;

namespace vnl::shell {

class TesselController;
class VNLController;

class MainMenu {
  public:
    // Fills the menu bar with the application's menus and gives the
    // controller its menu outlets.
    static void build(QMenuBar& bar, TesselController& controller);

    // An item that runs the command through the controller.
    static QAction* addCommand(QMenu& menu, const QString& title, MenuAction action,
                               std::int64_t tag, VNLController& controller);
    // Gives an item a command (tag and action) of the controller.
    static void bind(QAction& item, MenuAction action, std::int64_t tag);
    // A menu whose items the controller validates each time it opens.
    static QMenu* addMenu(QMenuBar& bar, const QString& title, VNLController& controller);
    static QMenu* addSubmenu(QMenu& parent, const QString& title, VNLController& controller);

    // The keyset-management items of the Keyset menu, with the keysets menu.
    static void addKeysetCommands(QMenu& keyset, VNLController& controller);
    // Applies the controller's validation to every bound item of the menu.
    static void validate(QMenu& menu, const VNLController& controller);
    // Enables every bound item again once the menu has closed: an item's
    // shortcut only works while it is enabled, and the controller validates
    // the command again when it runs, so what was true when the menu was
    // last open must not hold the shortcut back.
    static void release(QMenu& menu);
    // Validates every menu of the bar and its submenus; enables their
    // items again.
    static void validateAll(const QMenuBar& bar, const VNLController& controller);
    static void releaseAll(const QMenuBar& bar);
    // Validated as the menu opens; released as it closes, unless a sheet
    // is open (VNLController::sheetIsOpen), where it stays validated.
    static void validateWhileShown(QMenu& menu, VNLController& controller);
    // The item as validation sees it; none for an item without a command.
    static bool describe(const QAction& item, MenuItem& out);
};

}  // namespace vnl::shell
