#include "app/shell/FrameCorrection.h"

#include <QEvent>
#include <QTimer>
#include <QWindow>

namespace vnl::shell {

FrameCorrection::FrameCorrection(QWidget& window, const QPoint& place)
    : QObject(&window), window_(&window), place_(place) {}

void FrameCorrection::expect(QWidget& window, const QPoint& place) {
    for (FrameCorrection* earlier :
         window.findChildren<FrameCorrection*>(QString(), Qt::FindDirectChildrenOnly)) {
        delete earlier;
    }
    window.winId();
    auto* correction = new FrameCorrection(window, place);
    window.windowHandle()->installEventFilter(correction);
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
    ++checks_;
    if (window->framePosition() == place_) {
        deleteLater();
        return;
    }
    moveFrame(*window, place_);
    if (checks_ >= kMaxChecks) {
        deleteLater();
    }
}

}  // namespace vnl::shell
