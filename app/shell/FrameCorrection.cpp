#include "app/shell/FrameCorrection.h"

#include <QEvent>
#include <QTimer>
#include <QWindow>

namespace vnl::shell {

FrameCorrection::FrameCorrection(QWidget& window, const QPoint& place)
    : QObject(&window), window_(&window), place_(place) {}

void FrameCorrection::expect(QWidget& window, const QPoint& place) {
    forget(window);
    window.winId();
    // A child of the window: it goes with it, or once the frame stands right.
    auto* correction = new FrameCorrection(window, place);
    window.windowHandle()->installEventFilter(correction);
}

// Deleted at once, so that a check already queued for it never runs.
void FrameCorrection::forget(QWidget& window) {
    const auto earlier =
        window.findChildren<FrameCorrection*>(QString(), Qt::FindDirectChildrenOnly);
    qDeleteAll(earlier);
}

std::optional<QPoint> FrameCorrection::expected(const QWidget& window) {
    const auto pending =
        window.findChildren<FrameCorrection*>(QString(), Qt::FindDirectChildrenOnly);
    if (pending.isEmpty()) {
        return std::nullopt;
    }
    return pending.front()->place_;
}

void FrameCorrection::moveFrame(QWindow& window, const QPoint& place) {
    const QMargins frame = window.frameMargins();
    window.setPosition(place + QPoint(frame.left(), frame.top()));
}

bool FrameCorrection::eventFilter(QObject* watched, QEvent* event) {
    auto* window = qobject_cast<QWindow*>(watched);
    if (event->type() == QEvent::Expose && window && window->isExposed()) {
        // After the showing: the frame's measures come with it.
        QTimer::singleShot(0, this, [this] { check(); });
    }
    return false;
}

void FrameCorrection::check() {
    QWindow* window = window_ ? window_->windowHandle() : nullptr;
    if (!window || !window->isExposed()) {
        return;
    }
    // A window manager frames the window before it shows it, but Qt may
    // learn the frame's measures only a moment after the showing: until
    // then the frame seems to stand where the content does.
    const bool framed = !window->flags().testFlag(Qt::FramelessWindowHint);
    if (framed && window->frameMargins().isNull() && waits_ < kMaxWaits) {
        ++waits_;
        QTimer::singleShot(kWait, this, [this] { check(); });
        return;
    }
    ++checks_;
    if (window->framePosition() == place_) {
        end(*window);
        return;
    }
    moveFrame(*window, place_);
    if (checks_ >= kMaxChecks) {
        end(*window);
    }
}

// Deaf at once: the deletion waits for the event loop, and a showing before
// it would otherwise move the window back.
void FrameCorrection::end(QWindow& window) {
    window.removeEventFilter(this);
    deleteLater();
}

}  // namespace vnl::shell
