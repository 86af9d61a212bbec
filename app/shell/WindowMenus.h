#pragma once
// The application's menus in every window of ours. The main menu is the one
// list of menus (the 24-channel unit's menu comes and goes there), and each
// window follows it: a window with a frame shows it in a menu bar of its
// own, kept in step; a picture window has no frame to hold a bar, so it opens
// the same menus as a context menu and takes their shortcuts. A window may be
// attached before the main menu exists (the inspector opens while the main
// window is still loading); it gets its menus when the main menu is set.

#include <QAction>
#include <QList>
#include <QMenuBar>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QMenu;
class QPoint;

namespace vnl::shell {

class WindowMenus : public QObject {
  public:
    // Told which window the user opens the menus of, before its context
    // menu is made: the click that opens it brings that window to the front.
    using InFront = std::function<void(QWidget*)>;

    explicit WindowMenus(InFront inFront);
    ~WindowMenus() override;

    // The bar that holds the application's menus in their order.
    void setMainMenu(QMenuBar* menu);
    QMenuBar* mainMenu() const { return mainBar(); }

    // Gives the window the menus; attaching it again changes nothing.
    // `ownCommands` act on that window alone (a unit window's Close); a
    // picture window lists them at the end of its context menu.
    void attach(QWidget& window, const QList<QAction*>& ownCommands = {});

    // The bar of a window with a frame; null for a picture window.
    QMenuBar* barOf(const QWidget& window) const;
    // The context menu a picture window opens, as it is now.
    std::unique_ptr<QMenu> contextMenuFor(const QWidget& window) const;

    // Shows a window chosen from the menus in front of the others, restored
    // when it was minimised (show() alone leaves a minimised window so).
    static void bringToFront(QWidget& window);
    // Whether the user can see the window: shown and not minimised.
    static bool isOnScreen(const QWidget& window);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Attached {
        QPointer<QWidget> window;
        QPointer<QMenuBar> bar;
        QList<QPointer<QAction>> ownCommands;
        bool equipped = false;
    };

    // The main menu while it is a whole bar. A bar being destroyed is a
    // plain widget by the time its menus go (each taking its item out of
    // every window), so it is no longer one to follow or read as a bar.
    QMenuBar* mainBar() const { return qobject_cast<QMenuBar*>(main_.data()); }
    static bool isPicture(const QWidget& window);
    const Attached* find(const QObject* window) const;
    void equip(Attached& attached);
    void equipFramed(Attached& attached, QMenuBar& main);
    void follow(Attached& attached);
    void followMainMenu();
    void openContextMenu(QWidget& window, const QPoint& at);

    InFront inFront_;
    // Held as an object: a pointer to a bar would be cast to one even while
    // the bar is being destroyed.
    QPointer<QObject> main_;
    std::vector<Attached> windows_;
};

}  // namespace vnl::shell
