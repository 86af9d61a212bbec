#pragma once
// A window put at a frame position before the window manager has framed and
// shown it. Qt on X11 then puts either the frame or the window's content at
// that point, depending on when the native window was made (and, for a
// window shown before, on what it last knew of the frame), so a title bar
// can end up above the screen and a restored place a title bar's height
// off. Once the window is shown, framed and its frame known, the frame is
// moved where it was meant to stand: as the content's position, which Qt
// passes on as it is.

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <chrono>
#include <optional>

class QWindow;

namespace vnl::shell {

class FrameCorrection : public QObject {
    Q_OBJECT

  public:
    // The window's frame is to stand at `place` once it is shown: replaces
    // what was expected of it before.
    static void expect(QWidget& window, const QPoint& place);
    // What was expected of the window before no longer holds: it was put
    // elsewhere since.
    static void forget(QWidget& window);
    // Where the window's frame is yet to be moved; none when it stands where
    // it was put (or was never put anywhere).
    static std::optional<QPoint> expected(const QWidget& window);
    // Moves the frame of a window that is shown and framed to `place`.
    static void moveFrame(QWindow& window, const QPoint& place);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    FrameCorrection(QWidget& window, const QPoint& place);
    void check();
    void end(QWindow& window);

    // The frame is looked at after each of the first showings: the window
    // manager may frame the window after Qt has shown it.
    static constexpr int kMaxChecks = 3;
    // How long the frame's measures are waited for, in steps (no window
    // manager: no frame ever comes).
    static constexpr std::chrono::milliseconds kWait{50};
    static constexpr int kMaxWaits = 20;

    QPointer<QWidget> window_;
    QPoint place_;
    int checks_ = 0;
    int waits_ = 0;
};

}  // namespace vnl::shell
