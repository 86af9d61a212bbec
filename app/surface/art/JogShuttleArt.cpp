/*
 * Paints the parts of the jog and shuttle control as a picture-button family. The base class hands
 * each part to paintPart, which sends part number 1 to the jog painter and every other number to
 * the shuttle painter. The base paints higher numbers first, so the shuttle ring is drawn before
 * the jog wheel and lies beneath it. Both painters take their colours from the part's finish and
 * size themselves from half the outline's width. Each glows when its part is lit and ends with a
 * 1-pixel edge stroke, so the outline stays sharp over the glow.
 */
#include "app/surface/art/JogShuttleArt.h"

#include <QPainter>
#include <QRadialGradient>
#include <cmath>
#include <numbers>

#include "app/surface/art/FinishColors.h"

namespace vnl::surface {

namespace {

// Part number of the jog wheel; any other part number is painted as the shuttle ring.
constexpr std::size_t kJogPart = 1;

constexpr int kShuttleRidges = 28;
constexpr qreal kRidgeInner = 0.72;
constexpr qreal kRidgeOuter = 0.94;
constexpr qreal kRimWidth = 3;
constexpr int kGlowAlpha = 110;

constexpr qreal kDimpleDistance = 0.55;
constexpr qreal kDimpleRadius = 0.17;
// Angles follow Qt's y-down axes, so -π/4 puts the dimple up and to the right of the centre.
constexpr qreal kDimpleAngle = -std::numbers::pi / 4;
constexpr qreal kGrooveShare = 0.82;

QPointF onCircle(QPointF centre, qreal radius, qreal angle) {
    return centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
}

// Fills the whole outline with the lamp colour at alpha 110 of 255, then strokes the outline 3
// pixels wide in the full lamp colour. It leaves the painter's pen and brush changed, which is why
// both callers set them again afterwards.
void glowRim(QPainter& painter, const QPainterPath& outline, const QColor& lamp) {
    QColor glow = lamp;
    glow.setAlpha(kGlowAlpha);
    painter.fillPath(outline, glow);
    painter.setPen(QPen(lamp, kRimWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
}

}  // namespace

JogShuttleArt::JogShuttleArt(const plist::Dict& info) : PictureButtonArt(info, kInfoKey) {}

void JogShuttleArt::paintPart(QPainter& painter, const Part& part) const {
    if (part.number == kJogPart) {
        paintJog(painter, part);
    } else {
        paintShuttle(painter, part);
    }
}

void JogShuttleArt::paintShuttle(QPainter& painter, const Part& part) {
    const FinishColors& colors = FinishColors::of(part.finish);
    const QRectF box = part.outline.boundingRect();
    const QPointF centre = box.center();
    const qreal radius = radiusOf(part.outline);
    QRadialGradient body(centre, radius);
    body.setColorAt(0, colors.capTop);
    // darker(125) divides the rim colour's brightness by 1.25, so the body shades from capTop in
    // the middle to a dimmer capBottom at the edge.
    body.setColorAt(1, colors.capBottom.darker(125));
    painter.fillPath(part.outline, body);
    painter.setPen(QPen(colors.capEdge, 1.5, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < kShuttleRidges; ++i) {
        const qreal angle = 2 * std::numbers::pi * i / kShuttleRidges;
        painter.drawLine(onCircle(centre, radius * kRidgeInner, angle),
                         onCircle(centre, radius * kRidgeOuter, angle));
    }
    if (part.lit) {
        glowRim(painter, part.outline, lampOfList(part.list));
    }
    painter.setPen(QPen(colors.capEdge, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(part.outline);
}

void JogShuttleArt::paintJog(QPainter& painter, const Part& part) {
    const FinishColors& colors = FinishColors::of(part.finish);
    const QRectF box = part.outline.boundingRect();
    const QPointF centre = box.center();
    const qreal radius = radiusOf(part.outline);
    // A dished wheel: darker towards the middle, lit from the top left.
    QRadialGradient dish(centre, radius, centre - QPointF(radius / 3, radius / 3));
    dish.setColorAt(0, colors.capBottom);
    dish.setColorAt(1, colors.capTop);
    painter.fillPath(part.outline, dish);
    painter.setPen(QPen(colors.capBottom, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, radius * kGrooveShare, radius * kGrooveShare);

    // For a radius of 40 the dimple sits 22 out, offset about (15.6, -15.6) from the centre, with
    // a radius of 6.8.
    const QPointF dimple = onCircle(centre, radius * kDimpleDistance, kDimpleAngle);
    QRadialGradient hollow(dimple, radius * kDimpleRadius);
    hollow.setColorAt(0, colors.capBottom.darker(130));
    hollow.setColorAt(1, colors.capBottom);
    painter.setPen(QPen(colors.capEdge, 1));
    painter.setBrush(hollow);
    painter.drawEllipse(dimple, radius * kDimpleRadius, radius * kDimpleRadius);

    if (part.lit) {
        glowRim(painter, part.outline, lampOfList(part.list));
    }
    painter.setPen(QPen(colors.capEdge, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(part.outline);
}

}  // namespace vnl::surface
