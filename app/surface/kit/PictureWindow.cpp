/*
 * A frameless, translucent top-level window whose mask is cut from its picture view's pixmap mask
 * and offset by the view's position. Drags from either the window or the view go through
 * WindowDrag. It records the press point and window origin, then gives a new origin for each
 * cursor position, bounded by the primary screen. Finish changes reach the picture view first,
 * then each added view.
 */
#include "app/surface/kit/PictureWindow.h"

#include <QBitmap>
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

#include "app/surface/kit/PictureView.h"

namespace vnl::surface {

namespace {

std::optional<QRect> primaryScreenGeometry() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen, WindowDrag receives no bounds.
    return screen ? std::optional(screen->geometry()) : std::nullopt;
}

}  // namespace

PictureWindow::PictureWindow(Qt::WindowFlags, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowOpacity(1.0);
    setFocusPolicy(Qt::StrongFocus);
}

void PictureWindow::setDelegate(std::function<void()> windowIsAwake) {
    windowIsAwake_ = std::move(windowIsAwake);
}

void PictureWindow::setPictureView(PictureView* view) {
    pictureView_ = view;
    view->setWindow(this);
    updateMask();
}

void PictureWindow::updateMask() {
    // With no view or no picture, the mask is cleared and the whole window shows.
    if (!pictureView_ || pictureView_->picture().isNull()) {
        clearMask();
        return;
    }
    const QBitmap shape = pictureView_->picture().mask();
    // A picture without transparency has no mask, so the window stays rectangular.
    if (shape.isNull()) {
        clearMask();
        return;
    }
    // The mask is in window coordinates and the view may not sit at the origin, so the region is
    // shifted by the view's position.
    setMask(QRegion(shape).translated(pictureView_->pos()));
}

void PictureWindow::beginDrag(QPoint pressGlobal) {
    // frameGeometry includes any frame, which matches the position that move() later sets.
    drag_.begin(pressGlobal, frameGeometry().topLeft());
}

void PictureWindow::dragTo(QPoint cursor) {
    if (drag_.active()) {
        move(drag_.originFor(cursor, primaryScreenGeometry()));
    }
}

void PictureWindow::awakeFromLayout() {
    if (windowIsAwake_) {
        windowIsAwake_();
    }
}

void PictureWindow::applyFinish(HardwareFinish finish) {
    if (pictureView_) {
        pictureView_->applyFinish(finish);
    }
    for (SurfaceView* view : views_) {
        view->applyFinish(finish);
    }
}

void PictureWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        beginDrag(event->globalPosition().toPoint());
    }
}

void PictureWindow::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) {
        dragTo(QCursor::pos());
    }
}

void PictureWindow::mouseReleaseEvent(QMouseEvent*) {
    endDrag();
}

}  // namespace vnl::surface
