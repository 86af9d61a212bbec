#include "app/surface/kit/OutlinePath.h"

#include <cmath>

namespace vnl::surface {

namespace {

constexpr double kFullTurn = 360.0;

// `started`: the outline has a current point (a fresh QPainterPath reports a
// move to the origin once touched, so the path cannot tell).
void addArc(QPainterPath& path, const OutlineOperation& op, bool clockwise, bool started) {
    const double r = op.radius;
    const QRectF rect(op.x - r, op.y - r, 2 * r, 2 * r);
    const double start = op.startAngle;
    if (!started) {
        path.arcMoveTo(rect, -start);
    }
    if (clockwise) {
        path.arcTo(rect, -start, OutlinePath::sweep(op.endAngle, start));
    } else {
        path.arcTo(rect, -start, -OutlinePath::sweep(start, op.endAngle));
    }
}

}  // namespace

double OutlinePath::sweep(double from, double to) {
    const double difference = to - from;
    const double turned = std::fmod(difference, kFullTurn);
    const double normal = turned < 0 ? turned + kFullTurn : turned;
    return normal == 0 && difference != 0 ? kFullTurn : normal;
}

QPainterPath OutlinePath::fromOutline(const Outline& outline) {
    using Kind = OutlineOperation::Kind;
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    bool started = false;
    for (const OutlineOperation& op : outline) {
        switch (op.kind) {
            case Kind::MoveTo:
                path.moveTo(op.x, op.y);
                break;
            case Kind::LineTo:
                // A line needs a point to start from; without one it starts the subpath.
                if (!started) {
                    path.moveTo(op.x, op.y);
                } else {
                    path.lineTo(op.x, op.y);
                }
                break;
            case Kind::Arc:
                addArc(path, op, false, started);
                break;
            case Kind::ClockwiseArc:
                addArc(path, op, true, started);
                break;
            case Kind::Oval:
                path.addEllipse(QRectF(op.x, op.y, op.width, op.height));
                break;
            case Kind::Unknown:
                continue;
        }
        started = true;
    }
    path.closeSubpath();
    return path;
}

}  // namespace vnl::surface
