#pragma once
// A window's frame (title bar and borders included) put at a place by the
// window manager itself. Qt on X11 tells the window manager how to read a
// window's position: as the frame's top-left corner (north-west gravity)
// when the place was given as the frame's, as the content's (static
// gravity) when it was given as the content's. Given as the frame's, the
// place needs nothing known of the frame: nothing waits for its measures or
// moves the window after the showing, so the window opens exactly there
// whatever the load and however late the window manager frames it.
//
// A window not yet on screen takes its place as it is shown: after Qt has
// made its native window and given it its final size, just before mapping
// it. A size given between the two would otherwise have Qt send the widget's
// position on as the content's.

#include <QObject>
#include <QPoint>
#include <QWidget>
#include <optional>

namespace vnl::shell {

class FramePlacement : public QObject {
    Q_OBJECT

  public:
    // The window's frame goes to `place`: at once when the window is on
    // screen (or being shown), else when it is next shown. Replaces a place
    // given before that was not taken yet.
    static void put(QWidget& window, const QPoint& place);
    // Where the window's frame goes when it is next shown; none when no place
    // waits for it.
    static std::optional<QPoint> pending(const QWidget& window);
    // The place last given to the window manager for the shown window (as
    // it was shown, or since), taken once: none when none was given since
    // it was taken.
    static std::optional<QPoint> takeGiven(QWidget& window);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    FramePlacement(QWidget& window, const QPoint& place);
    // The window's placement still to be taken.
    static FramePlacement* of(const QWidget& window);
    static void forget(QWidget& window);
    void drop(QWidget& window);
    // The window is shown (Qt has made and sized it) but not mapped yet.
    static void giveBeforeMapping(QWidget& window, const QPoint& place);

    QPoint place_;
    bool taken_ = false;
};

}  // namespace vnl::shell
