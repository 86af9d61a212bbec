/*
 * Builds one table of font and colour pairs, indexed by colour and then by style, and draws text
 * with any of them. The constructor fills every cell from three fonts and four colours.
 * defaultAttributes holds a single instance, built on the first call, which the named accessors in
 * the header read from.
 */
#include "app/surface/kit/VNLStringAttributes.h"

#include <QFontMetricsF>
#include <QPainter>

#include "app/surface/kit/FontCatalog.h"

namespace vnl::surface {

namespace {

constexpr int kPixelSize = 12;

}  // namespace

void TextAttributeSet::draw(QPainter& painter, const QRectF& frame, const QString& text) const {
    painter.save();
    // IntersectClip keeps any clip the caller already set, so text is cut at whichever edge is
    // nearer.
    painter.setClipRect(frame, Qt::IntersectClip);
    painter.setFont(font);
    painter.setPen(color);
    const QFontMetricsF metrics(font);
    // Centres the line box in the frame, then drops to the baseline by the ascent: a 20-high frame
    // at top 0 with a 14-high line and ascent 11 gives 3 + 11 = 14.
    const qreal baseline = frame.top() + (frame.height() - metrics.height()) / 2 + metrics.ascent();
    painter.drawText(QPointF(frame.left(), baseline), text);
    painter.restore();
}

VNLStringAttributes::VNLStringAttributes() {
    const std::array<QFont, kStyles> fonts = {FontCatalog::font("Helvetica", kPixelSize),
                                              FontCatalog::font("Helvetica-Bold", kPixelSize),
                                              FontCatalog::font("Helvetica-Oblique", kPixelSize)};
    const std::array<QColor, kColors> colors = {QColor(Qt::black), QColor(Qt::red),
                                                QColor(Qt::green), QColor(Qt::blue)};
    for (std::size_t c = 0; c < kColors; ++c) {
        for (std::size_t s = 0; s < kStyles; ++s) {
            // The row is the colour and the column is the style, the same order attributes()
            // indexes with.
            sets_[c][s] = {fonts[s], colors[c]};
        }
    }
}

const VNLStringAttributes& VNLStringAttributes::defaultAttributes() {
    static const VNLStringAttributes attributes;
    return attributes;
}

const TextAttributeSet& VNLStringAttributes::attributes(Color color, Style style) const {
    // The enum values are used directly as indexes, so the order of the enums must match the order
    // of the arrays built in the constructor.
    return sets_[static_cast<std::size_t>(color)][static_cast<std::size_t>(style)];
}

}  // namespace vnl::surface
