#include "app/surface/art/CursorPadArt.h"

#include <QLineF>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>

namespace vnl::surface {

namespace {

// A key whose middle is this close to the pad's centre is the centre key.
constexpr qreal kCentreTolerance = 2;
constexpr qreal kArrowLength = 10;
constexpr qreal kArrowWidth = 12;
constexpr qreal kCentreDotShare = 0.22;

// Dark rubber keys with light marks, which sit well on either finish (the
// pad's pictures have no finish variants).
constexpr QColor kRubberTop{66, 67, 73};
constexpr QColor kRubberBottom{34, 35, 39};
constexpr QColor kRubberEdge{12, 12, 14};
constexpr QColor kMark{206, 208, 214};

QPolygonF arrow(QPointF at, QPointF direction) {
    const QPointF across(-direction.y(), direction.x());
    const QPointF tip = at + direction * (kArrowLength / 2);
    const QPointF back = at - direction * (kArrowLength / 2);
    return QPolygonF({tip, back + across * (kArrowWidth / 2), back - across * (kArrowWidth / 2)});
}

}  // namespace

CursorPadArt::CursorPadArt(const plist::Dict& info) : PictureButtonArt(info, kInfoKey) {}

void CursorPadArt::paintPart(QPainter& painter, const Part& part) const {
    const QRectF box = part.outline.boundingRect();
    QLinearGradient rubber(box.topLeft(), box.bottomLeft());
    rubber.setColorAt(0, kRubberTop);
    rubber.setColorAt(1, kRubberBottom);
    painter.fillPath(part.outline, part.lit ? QBrush(lampOfList(part.list)) : QBrush(rubber));
    painter.setPen(QPen(kRubberEdge, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(part.outline);

    const QColor mark = part.lit ? QColor(Qt::black) : kMark;
    painter.setPen(Qt::NoPen);
    painter.setBrush(mark);
    const QLineF out(part.centre, box.center());
    if (out.length() < kCentreTolerance) {
        const qreal dot = radiusOf(part.outline) * kCentreDotShare;
        painter.drawEllipse(box.center(), dot, dot);
        return;
    }
    // The arrow sits in the middle of the key's bounding box, pointing away
    // from the pad's centre.
    const QPointF direction = (box.center() - part.centre) / out.length();
    painter.drawPolygon(arrow(box.center(), direction));
}

}  // namespace vnl::surface
