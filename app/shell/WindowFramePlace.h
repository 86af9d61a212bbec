#pragma once
// A window's place on screen kept in the settings under its frame autosave
// name ("NSWindow Frame <name>", the top-left corner of the window's frame,
// title bar included, as "<x> <y>"): put back on request, frame for frame,
// and written when the window hides and when the keeper goes (the end of the
// application) while the window is on screen, not on every step of a drag.
// A window shown again opens where it hid.
// A stored place the user could not reach the window at (another screen
// size, a monitor no longer there, an old or damaged file) is pulled into
// view, and so is a shown window when the screens change under it.

#include <QList>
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
    // Moves the window to its stored place, pulled into reach on the screens
    // there are now; false when there is none.
    bool restore();
    void save();
    // Moves the window, while it is shown, back where the user can reach
    // it on `screens` (logged). Done by itself whenever the screens change:
    // one shrinks, goes or comes.
    void keepInReach(const QList<QRect>& screens);

    // A stored place, "<x> <y>": two whole numbers and nothing else, else
    // none. A number beyond kFarthestPlace reads as kFarthestPlace (with its
    // sign), never as a number wrapped back into view.
    static std::optional<QPoint> parsePlace(std::string_view text);

    // The settings key of a window's place.
    static std::string frameKey(std::string_view autosaveName);

    // What a window manager adds around a window: title bar and borders, as
    // far as a window not yet shown can tell.
    static constexpr QSize kDecoration{8, 32};
    // How much of a window's top edge must be on a screen for the user to
    // take hold of it (its title bar, or a picture window's picture).
    static constexpr int kReachableWidth = 100;
    static constexpr int kPictureHandleHeight = 32;
    // The farthest from the origin a screen can reach: X11 places windows in
    // 16-bit coordinates.
    static constexpr int kFarthestPlace = 32767;

    // Where a window whose frame of `frame` size stands at `place` is put so
    // that the user can reach it. `handle` is the height of the band at the
    // frame's top that must be on a screen: title bar and menu bar; `titles`
    // how far from the frame's left edge that band holds menu titles. The
    // place stays as it is while that band lies on one of `screens` in its
    // full height, in at least kReachableWidth of its width and with all its
    // menu titles; otherwise the frame goes onto the screen nearest to that
    // band, moved as little as it takes to stand there whole (its top-left
    // part where it is larger).
    static QPoint inReach(const QPoint& place, const QSize& frame, int handle,
                          const QList<QRect>& screens, int titles = 0);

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
    // Where a window of `size` (its frame included) opens whole on `screen`
    // beside `picture`, which stays where it is: right of it, left, below or
    // above, lined up with either of its edges, else lined up with the
    // picture, the screen's edges or one of `others` (windows standing there
    // already). The place that covers the least of the picture, then of
    // `others`, then the first in that order.
    static QPoint clearOf(const QRect& picture, const QSize& size, const QRect& screen,
                          const QList<QRect>& others);
    // Puts a window that has no place yet clear of `picture` and the shown
    // ones of `others` on the picture's screen (see clearOf).
    static void putBeside(QWidget& window, const QWidget& picture,
                          const QList<const QWidget*>& others);
    // Puts a window's frame at `place`: at once when it is on screen, else
    // as it is next shown (see FramePlacement).
    static void putAt(QWidget& window, const QPoint& place);
    // The top-left corner of the window's frame where the window stands now.
    static QPoint framePosition(const QWidget& window);
    // The window's frame where it stands, or where it goes when it is next
    // shown; its size as it shows.
    static QRect frameRect(const QWidget& window);
    // A dialog of `owner`: transient for it, so that the window manager keeps
    // it above the owner and the owner's tool windows, and centred over it on
    // its screen.
    static void standOver(QWidget& dialog, QWidget& owner);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void followScreens();
    std::optional<std::string> storedText() const;
    void write(const QPoint& place) const;
    void noteWhereItStands();
    void noteWhileFramed();
    void noteWhereItWasPut();
    bool putElsewhere() const;
    QPoint whereItStands() const;

    QPointer<QWidget> window_;
    prefs::Domain& defaults_;
    std::string autosaveName_;
    std::optional<QPoint> standsAt_;
    // Where the window manager put the window as it was last shown, and
    // where it had been asked to (none when it was shown without a place).
    std::optional<QPoint> placedAt_;
    std::optional<QPoint> asked_;
};

}  // namespace vnl::shell
