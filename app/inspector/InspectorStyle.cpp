/*
 * Draws check and radio indicators as the base style does, then strokes a one-pixel edge over them
 * in the palette's indicator grey, or its darker disabled grey. Every other primitive is left as
 * the base style draws it.
 */
#include "app/inspector/InspectorStyle.h"

#include <QPainter>
#include <QStyleOption>
#include <QWidget>

#include "app/inspector/InspectorPalette.h"

namespace vnl::inspector {

namespace {

constexpr qreal kEdgeWidth = 1.0;
// The edge is drawn half a pixel in, on the pixel grid.
constexpr qreal kEdgeInset = 0.5;

}  // namespace

InspectorStyle::InspectorStyle() : QProxyStyle() {}

// Only widgets that exist at the call get the style; widgets created later need another call.
void InspectorStyle::applyTo(QWidget& root) {
    root.setStyle(this);
    for (QWidget* child : root.findChildren<QWidget*>()) {
        child->setStyle(this);
    }
}

void InspectorStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                   QPainter* painter, const QWidget* widget) const {
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    if (element != PE_IndicatorCheckBox && element != PE_IndicatorRadioButton) {
        return;
    }
    const bool enabled = option->state & State_Enabled;
    // With a 1-pixel pen, a half-pixel inset centres the stroke on pixel centres. A 13×13 rect
    // becomes 0.5 to 12.5, so the stroke covers pixels 0 to 12 exactly.
    const QRectF box =
        QRectF(option->rect).adjusted(kEdgeInset, kEdgeInset, -kEdgeInset, -kEdgeInset);
    painter->save();
    // Only the circle is antialiased; the square stays crisp on the pixel grid.
    painter->setRenderHint(QPainter::Antialiasing, element == PE_IndicatorRadioButton);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(
        QPen(enabled ? InspectorPalette::kIndicatorEdge : InspectorPalette::kDisabledIndicatorEdge,
             kEdgeWidth));
    if (element == PE_IndicatorRadioButton) {
        painter->drawEllipse(box);
    } else {
        painter->drawRect(box);
    }
    painter->restore();
}

}  // namespace vnl::inspector
