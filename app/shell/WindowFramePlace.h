#pragma once
// A window's place on screen kept in the settings under its frame autosave
// name ("NSWindow Frame <name>", the window's top-left corner as "<x> <y>"):
// put back on request, written when the window hides and when the keeper
// goes (the end of the application), not on every step of a drag.

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <optional>
#include <string>
#include <string_view>

#include "platform/prefs/Domain.h"

namespace vnl::shell {

class WindowFramePlace : public QObject {
  public:
    WindowFramePlace(QWidget& window, prefs::Domain& defaults, std::string autosaveName);
    ~WindowFramePlace() override;
    WindowFramePlace(const WindowFramePlace&) = delete;
    WindowFramePlace& operator=(const WindowFramePlace&) = delete;

    // The stored place; none when nothing (or nothing readable) is stored.
    std::optional<QPoint> stored() const;
    // Moves the window to its stored place; false when there is none.
    bool restore();
    void save() const;

    // The settings key of a window's place.
    static std::string frameKey(std::string_view autosaveName);

    // What a window manager adds around a window: title bar and borders, as
    // far as a window not yet shown can tell.
    static constexpr QSize kDecoration{8, 32};
    // A window beside a picture: where each goes.
    struct Arrangement {
        QPoint window;
        QPoint picture;
    };
    // Where a window of `size` (its frame included) stands beside `picture`
    // on `screen` without covering it: to the right, else the left, below,
    // above, the picture moved as little as the window needs to fit. Where
    // the two cannot fit side by side on the screen at all, the side where
    // the window covers the least of the picture, both at the screen's edges.
    static Arrangement beside(const QRect& picture, const QSize& size, const QRect& screen);
    // Puts a window at `place` (its frame's top-left corner) so that the
    // window manager keeps it there, also where Qt already has it.
    static void putAt(QWidget& window, const QPoint& place);
    // A dialog of `owner`: transient for it, so that the window manager keeps
    // it above the owner and the owner's tool windows, and centred over it on
    // its screen.
    static void standOver(QWidget& dialog, QWidget& owner);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QPointer<QWidget> window_;
    prefs::Domain& defaults_;
    std::string autosaveName_;
};

}  // namespace vnl::shell
