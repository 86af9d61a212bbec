/*
 * Paints the two parts of a trackball picture button: part 1 as the ball, and any other part
 * number as the ring. Both painters centre on the bounding box of the part's outline and scale
 * every feature by radiusOf that outline, so the drawing follows whatever size the outline has.
 * The ring is painted in layers (rubber gradient, 40 radial grip lines, light band, edge stroke)
 * and the ball as a radial gloss. When a part is lit, each one also gets a translucent wash of its
 * list's lamp colour.
 */
#include "app/surface/art/TrackballRingArt.h"

#include <QPainter>
#include <QRadialGradient>
#include <cmath>
#include <numbers>

#include "app/surface/art/FinishColors.h"

namespace vnl::surface {

namespace {

// Only this part number gets the ball painter; every other number, 0 included, is painted as the
// ring.
constexpr std::size_t kBallPart = 1;

constexpr QColor kRingRubber{40, 41, 46};
constexpr QColor kRingEdge{12, 12, 14};
constexpr int kGrips = 40;
// Grip lines run from 84% to 96% of the ring's radius, so with a radius of 50 each line spans 42
// to 48 pixels out from the centre.
constexpr qreal kGripInner = 0.84;
constexpr qreal kGripOuter = 0.96;
// The light band lies between the ball and the grips.
constexpr qreal kBandRadius = 0.76;
constexpr qreal kBandWidth = 6;
// This alpha, out of 255, is given to the band colour while the ring is not lit; a lit band keeps
// the lamp colour's own alpha.
constexpr int kDimBandAlpha = 95;
constexpr qreal kLitBandWidth = 9;

constexpr QColor kBallHighlight{236, 238, 244};
constexpr QColor kBallBody{64, 62, 70};
constexpr QColor kBallShade{14, 14, 18};
constexpr qreal kLitRimWidth = 3;
// A lit part is washed in its lamp colour all over, so its whole outline shows it.
constexpr int kLitWashAlpha = 70;

// The lamp colour is taken by value, so setting its alpha leaves the caller's colour untouched.
// The fill covers what is already painted, so it must follow the base gradient.
void wash(QPainter& painter, const QPainterPath& outline, QColor lamp) {
    lamp.setAlpha(kLitWashAlpha);
    painter.fillPath(outline, lamp);
}

// The angle is in radians from the positive x axis. With Qt's y axis pointing down, increasing
// angles run clockwise on screen.
QPointF onCircle(QPointF centre, qreal radius, qreal angle) {
    return centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
}

}  // namespace

TrackballRingArt::TrackballRingArt(const plist::Dict& info) : PictureButtonArt(info, kInfoKey) {}

void TrackballRingArt::paintPart(QPainter& painter, const Part& part) const {
    if (part.number == kBallPart) {
        paintBall(painter, part);
    } else {
        paintRing(painter, part);
    }
}

void TrackballRingArt::paintRing(QPainter& painter, const Part& part) {
    const QPointF centre = part.outline.boundingRect().center();
    const qreal radius = radiusOf(part.outline);
    QRadialGradient rubber(centre, radius);
    // The rubber is flat and lighter out to 60% of the radius, then darkens to the base colour at
    // the rim.
    rubber.setColorAt(0.6, kRingRubber.lighter(130));
    rubber.setColorAt(1, kRingRubber);
    painter.fillPath(part.outline, rubber);
    painter.setPen(QPen(kRingEdge, 1.5, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < kGrips; ++i) {
        // Each grip is i/kGrips of a full turn, so the 40 grips are 9 degrees apart.
        const qreal angle = 2 * std::numbers::pi * i / kGrips;
        painter.drawLine(onCircle(centre, radius * kGripInner, angle),
                         onCircle(centre, radius * kGripOuter, angle));
    }
    // When lit, the outline is washed first and the band keeps the lamp alpha, so the band is
    // drawn over the wash. When dim, only the band is drawn, at alpha 95.
    QColor band = lampOfList(part.list);
    if (part.lit) {
        wash(painter, part.outline, band);
    } else {
        band.setAlpha(kDimBandAlpha);
    }
    painter.setPen(QPen(band, part.lit ? kLitBandWidth : kBandWidth));
    // Clearing the brush makes drawEllipse stroke the band only, instead of filling its circle
    // with whatever brush the painter holds.
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, radius * kBandRadius, radius * kBandRadius);
    // The edge stroke comes last so it sits above the grips, the band and the wash.
    painter.setPen(QPen(kRingEdge, 1));
    painter.drawPath(part.outline);
}

void TrackballRingArt::paintBall(QPainter& painter, const Part& part) {
    const QPointF centre = part.outline.boundingRect().center();
    const qreal radius = radiusOf(part.outline);
    // The focal point is offset up and left by 0.4 and 0.45 of the radius, which moves the
    // highlight off centre. With a radius of 40, it sits 16 pixels left of and 18 pixels above the
    // centre.
    QRadialGradient gloss(centre, radius, centre - QPointF(radius * 0.4, radius * 0.45));
    gloss.setColorAt(0, kBallHighlight);
    gloss.setColorAt(0.35, kBallBody);
    gloss.setColorAt(1, kBallShade);
    painter.fillPath(part.outline, gloss);
    if (part.lit) {
        wash(painter, part.outline, lampOfList(part.list));
        painter.setPen(QPen(lampOfList(part.list), kLitRimWidth));
        painter.setBrush(Qt::NoBrush);
        // A stroke straddles its path, so shrinking the radius by half the pen width keeps the
        // 3-pixel rim inside the outline. With a radius of 40, the ellipse at 38.5 paints from 37
        // to 40.
        painter.drawEllipse(centre, radius - kLitRimWidth / 2, radius - kLitRimWidth / 2);
    }
}

}  // namespace vnl::surface
