/*
 * Draws the button-cap pictures "<style>_off" and "<style>_on" from one style table. covers, size
 * and paint all go through parse, so a name it rejects is not covered, has an empty size and
 * paints nothing. paint picks a painter by shape; backlit shapes draw a shadowed body with
 * drawShadowed, then a lens with fillLens, coloured from the finish's FinishColors. Each picture
 * keeps a transparent kMargin border, which forms the gap between neighbouring buttons.
 */
#include "app/surface/art/ButtonCapArt.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <array>
#include <optional>

#include "app/surface/art/FinishColors.h"

namespace vnl::surface {

namespace {

enum class Shape { Cap, Knob, Reset, Strip, FaderCap };
enum class Glyph { None, Rewind, FastForward, Stop, Play, Record };

// One picture family: name prefix, picture size in pixels, shape, corner radius for rounded
// shapes, lamp colour and transport symbol.
struct CapStyle {
    std::string_view name;
    int width;
    int height;
    Shape shape;
    int radius;
    QColor lamp;
    Glyph glyph;
};

constexpr QColor kAmber = FinishColors::kLamp;
constexpr QColor kRed{236, 44, 36};
constexpr QColor kYellow{250, 222, 40};
constexpr QColor kGreen{56, 214, 84};
constexpr QColor kBlue{48, 140, 255};

// Each name matches at most one row: parse needs the rest after the prefix to be exactly "_off" or
// "_on", so "rect_btn" cannot take "rect_btn_mute_on", whose rest is "_mute_on".
constexpr std::array<CapStyle, 20> kStyles = {{
    {"tsl_btn", 40, 28, Shape::Cap, 4, kAmber, Glyph::None},
    {"rect_btn", 36, 22, Shape::Cap, 3, kAmber, Glyph::None},
    {"narrow_btn", 32, 22, Shape::Cap, 3, kAmber, Glyph::None},
    {"rect_btn_mute", 36, 22, Shape::Cap, 3, kRed, Glyph::None},
    {"rect_btn_solo", 36, 22, Shape::Cap, 3, kYellow, Glyph::None},
    {"rect_btn_aux", 36, 22, Shape::Cap, 3, kGreen, Glyph::None},
    {"rect_btn_select", 36, 22, Shape::Cap, 3, kBlue, Glyph::None},
    {"xport_rew", 44, 30, Shape::Cap, 5, kAmber, Glyph::Rewind},
    {"xport_ff", 44, 30, Shape::Cap, 5, kAmber, Glyph::FastForward},
    {"xport_stop", 44, 30, Shape::Cap, 5, kAmber, Glyph::Stop},
    {"xport_play", 44, 30, Shape::Cap, 5, kGreen, Glyph::Play},
    {"xport_rec", 44, 30, Shape::Cap, 5, kRed, Glyph::Record},
    {"key", 44, 30, Shape::Cap, 4, kAmber, Glyph::None},
    {"lighted_square", 30, 30, Shape::Cap, 3, kAmber, Glyph::None},
    {"small_rect", 30, 16, Shape::Cap, 2, kAmber, Glyph::None},
    {"wide_btn", 92, 28, Shape::Cap, 4, kAmber, Glyph::None},
    {"encoder", 40, 40, Shape::Knob, 0, kAmber, Glyph::None},
    {"reset", 20, 20, Shape::Reset, 0, kAmber, Glyph::None},
    {"touch", 32, 14, Shape::Strip, 7, kAmber, Glyph::None},
    {"fader", 32, 48, Shape::FaderCap, 3, kAmber, Glyph::None},
}};

constexpr std::string_view kOff = "_off";
constexpr std::string_view kOn = "_on";
// Transparent border on each side; caps and fader caps also give up kShadowOffset at the bottom so
// the shifted shadow stays inside the picture.
constexpr qreal kMargin = 3;
constexpr qreal kLensInset = 4;
// The lens inset is at most the cap height divided by this, so any cap's lens keeps at least half
// the cap's height.
constexpr qreal kSmallLensShare = 4;
// A key's legend (an 11-pixel title) sits on its lens, never across its edge.
constexpr qreal kLegendHeight = 11;
constexpr qreal kMinLensInset = 1.5;
constexpr qreal kShadowOffset = 1;
constexpr int kShadowAlpha = 70;
constexpr int kGlowAlpha = 150;
constexpr qreal kKnobRing = 5;
constexpr qreal kGripStep = 5;
constexpr int kGripLines = 4;

struct Request {
    const CapStyle* style = nullptr;
    bool on = false;
};

// Returns the matching style and lit flag: "xport_play_on" gives the Play style lit, while
// "xport_play" or "xport_play_dim" give nullopt.
std::optional<Request> parse(std::string_view base) {
    for (const CapStyle& style : kStyles) {
        if (!base.starts_with(style.name)) {
            continue;
        }
        const std::string_view state = base.substr(style.name.size());
        if (state == kOff || state == kOn) {
            return Request{&style, state == kOn};
        }
    }
    return std::nullopt;
}

// Unlit, the lens is a flat mix of lamp and cap colour. Lit, it glows from lamp.lighter(135) at
// the centre to the plain lamp at half the longer side, so a wide lens reaches full colour only at
// its ends.
void fillLens(QPainter& painter, const QPainterPath& lens, const QColor& lamp, bool on,
              HardwareFinish finish) {
    if (!on) {
        painter.fillPath(lens, FinishColors::unlit(lamp, finish));
        return;
    }
    const QRectF box = lens.boundingRect();
    QRadialGradient glow(box.center(), std::max(box.width(), box.height()) / 2);
    glow.setColorAt(0, lamp.lighter(135));
    glow.setColorAt(1, lamp);
    painter.fillPath(lens, glow);
}

// The order gives depth: a translucent black copy shifted kShadowOffset down goes first, so only
// its lower edge shows past the body's gradient, then a 1-pixel edge line.
void drawShadowed(QPainter& painter, const QPainterPath& outline, const FinishColors& colors) {
    painter.fillPath(outline.translated(0, kShadowOffset), QColor(0, 0, 0, kShadowAlpha));
    painter.fillPath(outline, colors.capGradient(outline.boundingRect()));
    painter.setPen(QPen(colors.capEdge, 1));
    painter.drawPath(outline);
}

QPainterPath triangle(QPointF tip, qreal width, qreal height, bool pointsRight) {
    const qreal back = pointsRight ? tip.x() - width : tip.x() + width;
    QPainterPath path;
    path.moveTo(tip);
    path.lineTo(back, tip.y() - height / 2);
    path.lineTo(back, tip.y() + height / 2);
    path.closeSubpath();
    return path;
}

// Symbols are 0.55 of the lens height and centred: the rewind pair has tips at c.x - h/2 and c.x,
// each h/2 wide, so together they span c.x - h/2 to c.x + h/2.
void drawGlyph(QPainter& painter, Glyph glyph, const QRectF& lens, const QColor& color) {
    const QPointF c = lens.center();
    const qreal h = lens.height() * 0.55;
    QPainterPath path;
    switch (glyph) {
        case Glyph::Rewind:
            path.addPath(triangle({c.x() - h / 2, c.y()}, h / 2, h, false));
            path.addPath(triangle({c.x(), c.y()}, h / 2, h, false));
            break;
        case Glyph::FastForward:
            path.addPath(triangle({c.x() + h / 2, c.y()}, h / 2, h, true));
            path.addPath(triangle({c.x(), c.y()}, h / 2, h, true));
            break;
        case Glyph::Stop:
            path.addRect(QRectF(c.x() - h / 2, c.y() - h / 2, h, h));
            break;
        case Glyph::Play:
            path.addPath(triangle({c.x() + h / 2, c.y()}, h, h, true));
            break;
        case Glyph::Record:
            path.addEllipse(c, h / 2, h / 2);
            break;
        // No symbol: return before filling the empty path.
        case Glyph::None:
            return;
    }
    painter.fillPath(path, color);
}

// A 44 by 30 transport cap gives a body from (3,3) to (41,26), one pixel shorter at the bottom for
// the shadow, and a lens 15 high with corners half as round.
void paintCap(QPainter& painter, const CapStyle& style, bool on, HardwareFinish finish) {
    const FinishColors& colors = FinishColors::of(finish);
    const QRectF cap = QRectF(0, 0, style.width, style.height)
                           .adjusted(kMargin, kMargin, -kMargin, -kMargin - kShadowOffset);
    QPainterPath outline;
    outline.addRoundedRect(cap, style.radius, style.radius);
    drawShadowed(painter, outline, colors);
    // Small caps keep a lens worth seeing; a cap with room for a legend gets
    // a lens at least as tall as the legend.
    const qreal inset = std::min(kLensInset, cap.height() / kSmallLensShare);
    // For rect_btn the body is 15 high: inset is min(4, 3.75) = 3.75 and legendInset is (15 - 11)
    // / 2 = 2, so rim is 2 and the lens is exactly 11 high.
    const qreal legendInset = (cap.height() - kLegendHeight) / 2;
    // A body too short for a legend, such as small_rect at 9 high with legendInset -1, keeps rim =
    // inset = 2.25 and a 4.5-pixel lens.
    const qreal rim = legendInset >= kMinLensInset ? std::min(inset, legendInset) : inset;
    const QRectF lensRect = cap.adjusted(inset, rim, -inset, -rim);
    QPainterPath lens;
    lens.addRoundedRect(lensRect, style.radius / 2.0, style.radius / 2.0);
    fillLens(painter, lens, style.lamp, on, finish);
    // Symbols are black on a lit lens and in the legend colour on an unlit one.
    drawGlyph(painter, style.glyph, lensRect, on ? QColor(Qt::black) : colors.legend);
}

// The lamp fills the whole disc, then the shadowed knob, kKnobRing smaller all round, covers its
// middle and leaves a 5-pixel ring. On the 40-pixel encoder the disc is 34 across, the knob 24,
// and the pointer runs from (20,20) up to y = 11, 3 pixels inside the knob's top.
void paintKnob(QPainter& painter, const CapStyle& style, bool on, HardwareFinish finish) {
    const FinishColors& colors = FinishColors::of(finish);
    const QRectF box =
        QRectF(0, 0, style.width, style.height).adjusted(kMargin, kMargin, -kMargin, -kMargin);
    QPainterPath ring;
    ring.addEllipse(box);
    fillLens(painter, ring, style.lamp, on, finish);
    QPainterPath knob;
    knob.addEllipse(box.adjusted(kKnobRing, kKnobRing, -kKnobRing, -kKnobRing));
    drawShadowed(painter, knob, colors);
    const QPointF centre = box.center();
    painter.setPen(QPen(colors.legend, 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(centre, QPointF(centre.x(), box.top() + kKnobRing + 3));
}

// The lens is half the body's diameter: the 20-pixel reset has a 14-pixel body and a lens of
// radius 3.5.
void paintReset(QPainter& painter, const CapStyle& style, bool on, HardwareFinish finish) {
    const FinishColors& colors = FinishColors::of(finish);
    const QRectF box =
        QRectF(0, 0, style.width, style.height).adjusted(kMargin, kMargin, -kMargin, -kMargin);
    QPainterPath outline;
    outline.addEllipse(box);
    drawShadowed(painter, outline, colors);
    QPainterPath lens;
    lens.addEllipse(box.center(), box.width() / 4, box.height() / 4);
    fillLens(painter, lens, style.lamp, on, finish);
}

// The whole pill is the lens, with no body or shadow; the touch strip's box is 26 by 8, so its
// ends are semicircles of radius 4.
void paintStrip(QPainter& painter, const CapStyle& style, bool on, HardwareFinish finish) {
    const QRectF box =
        QRectF(0, 0, style.width, style.height).adjusted(kMargin, kMargin, -kMargin, -kMargin);
    QPainterPath strip;
    strip.addRoundedRect(box, box.height() / 2, box.height() / 2);
    fillLens(painter, strip, style.lamp, on, finish);
    painter.setPen(QPen(FinishColors::of(finish).capEdge, 1));
    painter.drawPath(strip);
}

void paintFaderCap(QPainter& painter, const CapStyle& style, bool on, HardwareFinish finish) {
    const FinishColors& colors = FinishColors::of(finish);
    const QRectF box = QRectF(0, 0, style.width, style.height)
                           .adjusted(kMargin, kMargin, -kMargin, -kMargin - kShadowOffset);
    QPainterPath outline;
    outline.addRoundedRect(box, style.radius, style.radius);
    drawShadowed(painter, outline, colors);
    const qreal middle = box.center().y();
    painter.setPen(QPen(on ? style.lamp : colors.legend, 2));
    // i runs from -2 to 1, so (i + 0.5) * kGripStep puts the four lines at -7.5, -2.5, 2.5 and 7.5
    // from the middle.
    for (int i = -kGripLines / 2; i < kGripLines / 2; ++i) {
        const qreal y = middle + (i + 0.5) * kGripStep;
        painter.drawLine(QPointF(box.left() + 4, y), QPointF(box.right() - 4, y));
    }
    // Lit caps get a translucent lamp-coloured outline over the edge line, with no brush so the
    // grip lines stay visible.
    if (on) {
        QColor glow = style.lamp;
        glow.setAlpha(kGlowAlpha);
        painter.setPen(QPen(glow, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(outline);
    }
}

}  // namespace

bool ButtonCapArt::covers(std::string_view base) const {
    return parse(base).has_value();
}

// Two names per style, off before on, built from the same constants parse accepts.
std::vector<std::string> ButtonCapArt::names() const {
    std::vector<std::string> names;
    for (const CapStyle& style : kStyles) {
        names.push_back(std::string(style.name) + std::string(kOff));
        names.push_back(std::string(style.name) + std::string(kOn));
    }
    return names;
}

QSize ButtonCapArt::size(std::string_view base) const {
    const auto request = parse(base);
    return request ? QSize(request->style->width, request->style->height) : QSize();
}

void ButtonCapArt::paint(QPainter& painter, std::string_view base, HardwareFinish finish) const {
    const auto request = parse(base);
    if (!request) {
        return;
    }
    const CapStyle& style = *request->style;
    switch (style.shape) {
        case Shape::Cap:
            paintCap(painter, style, request->on, finish);
            break;
        case Shape::Knob:
            paintKnob(painter, style, request->on, finish);
            break;
        case Shape::Reset:
            paintReset(painter, style, request->on, finish);
            break;
        case Shape::Strip:
            paintStrip(painter, style, request->on, finish);
            break;
        case Shape::FaderCap:
            paintFaderCap(painter, style, request->on, finish);
            break;
    }
}

}  // namespace vnl::surface
