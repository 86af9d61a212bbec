/*
 * Shows a catalog picture and forwards left-button presses, drags and releases to its
 * PictureWindow, so dragging the picture moves the window. Each new picture also reshapes the
 * window's mask.
 */
#include "app/surface/kit/PictureView.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>

#include "app/surface/kit/ImageCatalog.h"
#include "app/surface/kit/ImageName.h"
#include "app/surface/kit/PictureWindow.h"

namespace vnl::surface {

PictureView::PictureView(const ImageCatalog& images, QWidget* parent)
    : QWidget(parent), images_(images) {
    setFocusPolicy(Qt::NoFocus);
}

void PictureView::setImage(const std::string& name) {
    imageName_ = name;
    picture_ = images_.image(name);
    update();
    // The window's mask is cut from this picture, so it is recomputed after every change.
    if (window_) {
        window_->updateMask();
    }
}

void PictureView::applyFinish(HardwareFinish finish) {
    if (imageName_.empty()) {
        return;
    }
    // The base parsed from the current name is renamed for the finish; a name missing from the
    // catalog leaves the picture unchanged.
    const std::string name =
        ImageName::bodyName(ImageName::parse(imageName_).base, finish) + ".png";
    if (images_.contains(name)) {
        setImage(name);
    }
}

void PictureView::paintEvent(QPaintEvent*) {
    if (!picture_.isNull()) {
        QPainter painter(this);
        painter.drawPixmap(QPointF(0, 0), picture_);
    }
}

void PictureView::mousePressEvent(QMouseEvent* event) {
    if (window_ && event->button() == Qt::LeftButton) {
        window_->beginDrag(event->globalPosition().toPoint());
    }
}

void PictureView::mouseMoveEvent(QMouseEvent* event) {
    if (window_ && (event->buttons() & Qt::LeftButton)) {
        // The live cursor position is passed, as in the window's own move handler.
        window_->dragTo(QCursor::pos());
    }
}

void PictureView::mouseReleaseEvent(QMouseEvent*) {
    if (window_) {
        window_->endDrag();
    }
}

}  // namespace vnl::surface
