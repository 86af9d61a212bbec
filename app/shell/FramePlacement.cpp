#include "app/shell/FramePlacement.h"

#include <QEvent>
#include <QVariant>
#include <QWindow>

namespace vnl::shell {

namespace {

// The place given as the window was last shown, kept on the window itself.
constexpr char kGivenProperty[] = "vnlFramePlaceGiven";

}  // namespace

FramePlacement::FramePlacement(QWidget& window, const QPoint& place)
    : QObject(&window), place_(place) {
    window.installEventFilter(this);
}

FramePlacement* FramePlacement::of(const QWidget& window) {
    const auto placements =
        window.findChildren<FramePlacement*>(QString(), Qt::FindDirectChildrenOnly);
    for (FramePlacement* placement : placements) {
        if (!placement->taken_) {
            return placement;
        }
    }
    return nullptr;
}

void FramePlacement::forget(QWidget& window) {
    if (FramePlacement* placement = of(window)) {
        placement->drop(window);
    }
}

// No longer waits for the showing; Qt deletes it once control returns to
// the event loop (or with the window).
void FramePlacement::drop(QWidget& window) {
    taken_ = true;
    window.removeEventFilter(this);
    deleteLater();
}

void FramePlacement::put(QWidget& window, const QPoint& place) {
    forget(window);
    QWindow* native = window.windowHandle();
    if (native && native->isVisible()) {
        // Mapped, or asked to be: the window manager moves the frame.
        window.setProperty(kGivenProperty, place);
        native->setFramePosition(place);
        return;
    }
    if (window.isVisible()) {
        // Called while the window is being shown (from its Show event).
        giveBeforeMapping(window, place);
        return;
    }
    // Where the window stands for Qt until it is shown; before its native
    // window is made, Qt takes this as the frame's place.
    window.move(place);
    new FramePlacement(window, place);
}

std::optional<QPoint> FramePlacement::pending(const QWidget& window) {
    const FramePlacement* placement = of(window);
    return placement ? std::optional(placement->place_) : std::nullopt;
}

std::optional<QPoint> FramePlacement::takeGiven(QWidget& window) {
    const QVariant given = window.property(kGivenProperty);
    if (!given.isValid()) {
        return std::nullopt;
    }
    window.setProperty(kGivenProperty, QVariant());
    return given.toPoint();
}

// The widget's own position first: Qt compares it with the native window's
// as it maps the window and sends it on as the content's where the two
// differ. The native window's size too, which the frame's place is given
// with, then the place as the frame's.
void FramePlacement::giveBeforeMapping(QWidget& window, const QPoint& place) {
    window.setProperty(kGivenProperty, place);
    window.move(place);
    if (QWindow* native = window.windowHandle()) {
        native->resize(window.size());
        native->setFramePosition(place);
    }
}

// Sent after Qt has made and sized the window, before it maps it.
bool FramePlacement::eventFilter(QObject* watched, QEvent* event) {
    auto* window = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::Show && window && !taken_) {
        drop(*window);
        giveBeforeMapping(*window, place_);
    }
    return false;
}

}  // namespace vnl::shell
