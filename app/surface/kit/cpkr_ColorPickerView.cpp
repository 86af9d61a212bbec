/*
 * Paints the 64 palette colours as a fixed grid and outlines one marked index. swatchRect is the
 * one mapping from index to square, and both the fill and the outline use it.
 */
#include "app/surface/kit/cpkr_ColorPickerView.h"

#include <QPainter>

#include "app/surface/kit/VNL_6BitColorUtilities.h"

namespace vnl::surface {

cpkr_ColorPickerView::cpkr_ColorPickerView(QWidget* parent) : QWidget(parent) {
    setFixedSize(kColumns * kSwatchSide, kRows * kSwatchSide);
}

QRect cpkr_ColorPickerView::swatchRect(int index) {
    // Index 37 lands at x = 7 × 5 = 35 and y = 7 × 2 = 14.
    return {kSwatchSide * (index % kColumns), kSwatchSide * (index / kColumns), kSwatchSide,
            kSwatchSide};
}

void cpkr_ColorPickerView::setMarkedIndex(std::optional<int> index) {
    // Repaints only when the mark actually changes.
    if (marked_ != index) {
        marked_ = index;
        update();
    }
}

void cpkr_ColorPickerView::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    QPainter painter(this);
    const auto& palette = VNL_6BitColorUtilities::sharedUtilities();
    for (int index = 0; index < static_cast<int>(VNL_6BitColorUtilities::kColorCount); ++index) {
        painter.fillRect(swatchRect(index),
                         palette.nsColorAtIndex(static_cast<std::uint64_t>(index)));
    }
    if (marked_) {
        // Light on dark colours, dark on light ones.
        const QColor under = palette.nsColorAtIndex(static_cast<std::uint64_t>(*marked_));
        // A white outline goes on dark swatches and a black one on light swatches, with lightness
        // 0.5 as the dividing line.
        painter.setPen(under.lightnessF() < 0.5 ? Qt::white : Qt::black);
        painter.setBrush(Qt::NoBrush);
        // Shrinking the rectangle by one pixel keeps the outline's right and bottom edges inside
        // the 7 by 7 square.
        painter.drawRect(swatchRect(*marked_).adjusted(0, 0, -1, -1));
    }
}

}  // namespace vnl::surface
