/*
 * Holds one colour and fills its damaged area with it; an invalid colour paints nothing over the
 * base widget.
 */
#include "app/surface/kit/cpkr_SwatchView.h"

#include <QPaintEvent>
#include <QPainter>

namespace vnl::surface {

cpkr_SwatchView::cpkr_SwatchView(QWidget* parent) : QWidget(parent) {}

void cpkr_SwatchView::setColor(QColor color) {
    color_ = color;
    // update schedules the repaint that shows the new colour.
    update();
}

void cpkr_SwatchView::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (color_.isValid()) {
        QPainter(this).fillRect(event->rect(), color_);
    }
}

}  // namespace vnl::surface
