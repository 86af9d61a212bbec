/*
 * Gives every attached window the commands of the main menu bar. A framed window gets a bar of its
 * own at the top of its layout, or the main bar itself when it is the window holding it; that bar
 * is refilled whenever the main bar gains or loses an action. A picture window, or a framed one
 * without a layout, takes the commands as its own actions for their shortcuts, and opens a context
 * menu built afresh on each right click. Windows attached before the main menu is set are equipped
 * when it is set; the `equipped` flag keeps each entry from being equipped twice.
 */
#include "app/shell/WindowMenus.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>

#include "platform/log/Log.h"

namespace vnl::shell {

namespace {

// Every command of the menus and their submenus, so their shortcuts work in a
// window that shows no menu bar.
void addCommands(QWidget& window, const QList<QAction*>& actions) {
    // Walks down through submenus and adds only leaf commands: a submenu's own action carries no
    // shortcut, and separators are skipped.
    for (QAction* action : actions) {
        if (action->menu()) {
            addCommands(window, action->menu()->actions());
        } else if (!action->isSeparator()) {
            window.addAction(action);
        }
    }
}

// The desktop's palette in full, so a bar reads the same in every window
// whatever colours the window itself paints with (the about box is black).
QPalette desktopPalette() {
    QPalette palette = QApplication::palette();
    // Marks every role as set on the bar itself, so none is inherited from its window's palette;
    // the about box paints its window black, and its bar would otherwise turn black too.
    palette.setResolveMask(~QPalette::ResolveMask{0});
    return palette;
}

}  // namespace

WindowMenus::WindowMenus(InFront inFront) : inFront_(std::move(inFront)) {}

// Only windows still alive are reached: a destroyed window's QPointer reads null.
WindowMenus::~WindowMenus() {
    if (main_) {
        main_->removeEventFilter(this);
    }
    for (const Attached& attached : windows_) {
        if (attached.window) {
            attached.window->removeEventFilter(this);
        }
    }
}

// A null menu only drops the old bar's filter. Otherwise every window is offered to equip, which
// passes over the ones already equipped.
void WindowMenus::setMainMenu(QMenuBar* menu) {
    if (main_) {
        main_->removeEventFilter(this);
    }
    main_ = menu;
    if (!main_) {
        return;
    }
    main_->installEventFilter(this);
    for (Attached& attached : windows_) {
        equip(attached);
    }
}

// Dead entries are pruned before the push so the vector does not fill with windows already
// destroyed. The commands are held as QPointers, so a deleted command simply drops out of the
// context menu.
void WindowMenus::attach(QWidget& window, const QList<QAction*>& ownCommands) {
    if (find(&window)) {
        return;
    }
    std::erase_if(windows_, [](const Attached& gone) { return !gone.window; });
    Attached attached{&window, nullptr, {}, false};
    for (QAction* command : ownCommands) {
        attached.ownCommands.append(command);
    }
    window.installEventFilter(this);
    windows_.push_back(std::move(attached));
    equip(windows_.back());
}

// Null for an unknown window, a picture window, a framed window without a layout, or any window
// before the main menu is set.
QMenuBar* WindowMenus::barOf(const QWidget& window) const {
    const Attached* attached = find(&window);
    return attached ? attached->bar.data() : nullptr;
}

// The main bar's top-level actions come first, so each menu shows as a submenu of the same QMenu
// objects; then come the window's own commands that are still alive, after a separator. The caller
// owns the result.
std::unique_ptr<QMenu> WindowMenus::contextMenuFor(const QWidget& window) const {
    auto menu = std::make_unique<QMenu>();
    if (QMenuBar* main = mainBar()) {
        menu->addActions(main->actions());
    }
    if (const Attached* attached = find(&window); attached && !attached->ownCommands.empty()) {
        menu->addSeparator();
        for (const QPointer<QAction>& command : attached->ownCommands) {
            if (command) {
                menu->addAction(command);
            }
        }
    }
    return menu;
}

void WindowMenus::bringToFront(QWidget& window) {
    if (window.isMinimized()) {
        // Only the minimised bit is cleared, so a window that was maximised before it was
        // minimised comes back maximised.
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    }
    window.show();
    window.raise();
}

bool WindowMenus::isOnScreen(const QWidget& window) {
    return window.isVisible() && !window.isMinimized();
}

bool WindowMenus::isPicture(const QWidget& window) {
    return window.windowFlags().testFlag(Qt::FramelessWindowHint);
}

const WindowMenus::Attached* WindowMenus::find(const QObject* window) const {
    for (const Attached& attached : windows_) {
        if (attached.window == window) {
            return &attached;
        }
    }
    return nullptr;
}

// Does nothing until a main bar exists. A picture window's context menu policy is set so that
// right clicks reach the filter as ContextMenu events.
void WindowMenus::equip(Attached& attached) {
    QMenuBar* main = mainBar();
    if (!main || !attached.window || attached.equipped) {
        return;
    }
    attached.equipped = true;
    if (isPicture(*attached.window)) {
        attached.window->setContextMenuPolicy(Qt::DefaultContextMenu);
    } else {
        equipFramed(attached, *main);
    }
    follow(attached);
}

void WindowMenus::equipFramed(Attached& attached, QMenuBar& main) {
    QWidget& window = *attached.window;
    // follow leaves this bar alone because it is the main bar, so its menus are never removed and
    // re-added.
    if (main.window() == &window) {
        // The window that holds the main menu shows it as it is.
        attached.bar = &main;
        return;
    }
    QLayout* layout = window.layout();
    if (!layout) {
        log::error("the window \"%s\" has no layout to hold a menu bar: its menus open from it",
                   window.windowTitle().toUtf8().constData());
        // The window falls back to the picture window's way: follow adds the commands as actions,
        // and the filter opens the context menu because the entry has no bar.
        window.setContextMenuPolicy(Qt::DefaultContextMenu);
        return;
    }
    auto* bar = new QMenuBar(&window);
    // Filled with the desktop palette's Window colour, so the bar does not show the window's own
    // background through it.
    bar->setPalette(desktopPalette());
    bar->setAutoFillBackground(true);
    layout->setMenuBar(bar);
    // A child added to a window already shown stays hidden until shown.
    bar->show();
    attached.bar = bar;
}

void WindowMenus::follow(Attached& attached) {
    QMenuBar* main = mainBar();
    if (!main || !attached.window || !attached.equipped) {
        return;
    }
    if (attached.bar) {
        if (attached.bar != main) {
            // The bar is emptied and refilled from the main bar in its current order. The same
            // QAction objects are shared, so a menu is the same in every window.
            for (QAction* menu : attached.bar->actions()) {
                attached.bar->removeAction(menu);
            }
            attached.bar->addActions(main->actions());
        }
        return;
    }
    // Runs again on every change to the main bar and re-adds commands already added.
    addCommands(*attached.window, main->actions());
}

void WindowMenus::followMainMenu() {
    for (Attached& attached : windows_) {
        follow(attached);
    }
}

void WindowMenus::openContextMenu(QWidget& window, const QPoint& at) {
    if (inFront_) {
        // Called before the menu is made, so the window is brought to the front by the click that
        // opens the menu.
        inFront_(&window);
    }
    std::unique_ptr<QMenu> menu = contextMenuFor(window);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(at);
    // popup returns at once. Ownership passes to Qt, and WA_DeleteOnClose frees the menu when it
    // closes.
    menu.release();
}

// Only the event types looked at reach the comparisons: a widget being
// destroyed still sends events, and must not be taken for a menu bar then
// (nor the main bar, while it is destroyed, for a whole one).
bool WindowMenus::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::ActionAdded:
        case QEvent::ActionRemoved:
            // Any change to the main bar's list of menus refreshes every attached window.
            if (watched == main_) {
                followMainMenu();
            }
            return false;
        case QEvent::ContextMenu: {
            const Attached* attached = find(watched);
            // Windows with a bar, and clicks made before the main menu exists, keep their default
            // handling.
            if (!attached || attached->bar || !mainBar()) {
                return false;
            }
            openContextMenu(*attached->window,
                            static_cast<QContextMenuEvent*>(event)->globalPos());
            // The event is consumed so the window's own handler does not open a second menu.
            return true;
        }
        default:
            return false;
    }
}

}  // namespace vnl::shell
