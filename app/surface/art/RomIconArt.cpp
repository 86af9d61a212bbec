/*
 * Names and draws the built-in LCD icons. imageName spells each icon's lit or unlit name, and
 * parse accepts exactly those spellings. paint draws the display background from LcdKeyArt, then
 * the icon's pictogram on top of it. Pictograms are built in a unit square by a table indexed by
 * icon number. One transform maps them onto a square inset 4 pixels from top and bottom and
 * centred across. Each entry's fill flag chooses between filling the shape and stroking it with
 * round caps, in an ink that is darker when lit.
 */
#include "app/surface/art/RomIconArt.h"

#include "app/surface/art/LcdKeyArt.h"

#include <QPainter>
#include <QPainterPath>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <optional>

namespace vnl::surface {

namespace {

constexpr std::string_view kOnPrefix = "tessel_rom_icon_on_";
constexpr std::string_view kOffPrefix = "tessel_rom_icon_off_";
// Icon numbers below this get a leading "0" in their names.
constexpr long kPaddedBelow = 10;

// Icons share the display background's size, so the glyph sits on a full background.
constexpr QSize kSize = LcdKeyArt::kBackgroundSize;
constexpr qreal kGlyphInset = 4;
constexpr QColor kLitInk(16, 20, 18);
constexpr QColor kUnlitInk(48, 58, 50);
constexpr qreal kStroke = 1.6;

struct Request {
    bool on = false;
    long icon = 0;
};

// Tries the lit prefix, then the unlit one, and compares against every generated name, so only
// imageName's spellings pass. "tessel_rom_icon_on_07" and "tessel_rom_icon_off_12" are accepted;
// "tessel_rom_icon_on_7" and "tessel_rom_icon_on_32" are not. Each call builds up to kIconCount
// strings.
std::optional<Request> parse(std::string_view base) {
    for (const bool on : {true, false}) {
        const std::string_view prefix = on ? kOnPrefix : kOffPrefix;
        if (!base.starts_with(prefix)) {
            continue;
        }
        for (long icon = 0; icon < RomIconArt::kIconCount; ++icon) {
            if (RomIconArt::imageName(on, icon) == base) {
                return Request{on, icon};
            }
        }
    }
    return std::nullopt;
}

// Pictograms in a unit square (0-1 both ways, y down), drawn filled (`fill`)
// or stroked.
struct Pictogram {
    bool fill;
    std::function<void(QPainterPath&)> draw;
};

// Joins the points with straight lines and closes the shape. The list must not be empty, since its
// first point is read without a check.
void polygon(QPainterPath& p, std::initializer_list<QPointF> points) {
    auto it = points.begin();
    p.moveTo(*it);
    for (++it; it != points.end(); ++it) {
        p.lineTo(*it);
    }
    p.closeSubpath();
}

// The angle is in degrees on y-down axes, so 90 points down and -90 up. Tip and tail lie 0.45 from
// the centre and the head's base sits 0.05 ahead of it; the head is 0.7 wide and the shaft 0.26.
// For 0 degrees: tip (0.95, 0.5), head corners (0.55, 0.85) and (0.55, 0.15), and a shaft from y
// 0.37 to 0.63 reaching back to x 0.05.
void arrow(QPainterPath& p, qreal angleDegrees) {
    const qreal a = angleDegrees * std::numbers::pi / 180;
    const QPointF c(0.5, 0.5);
    const QPointF dir(std::cos(a), std::sin(a));
    const QPointF side(-dir.y(), dir.x());
    const QPointF tip = c + dir * 0.45;
    const QPointF back = c - dir * 0.45;
    const QPointF neck = c + dir * 0.05;
    polygon(p, {tip, neck + side * 0.35, neck + side * 0.13, back + side * 0.13, back - side * 0.13,
                neck - side * 0.13, neck - side * 0.35});
}

void speaker(QPainterPath& p) {
    polygon(p,
            {{0.05, 0.35}, {0.25, 0.35}, {0.45, 0.15}, {0.45, 0.85}, {0.25, 0.65}, {0.05, 0.65}});
}

// A ring of radius 0.3 centred at (0.42, 0.42), a handle from (0.64, 0.64) to (0.92, 0.92), and a
// bar across the ring's centre. The table adds a vertical bar through the same centre to turn the
// minus into a plus.
void magnifierWithMinus(QPainterPath& p) {
    p.addEllipse(QPointF(0.42, 0.42), 0.3, 0.3);
    p.moveTo(0.64, 0.64);
    p.lineTo(0.92, 0.92);
    p.moveTo(0.28, 0.42);
    p.lineTo(0.56, 0.42);
}

// Undo (anticlockwise, head on the left) or redo (mirrored).
void turnArrow(QPainterPath& p, bool redo) {
    // Both variants sweep 240 degrees of the same ellipse, centre (0.5, 0.55) and radius 0.35, in
    // opposite senses: undo starts at 180 degrees with a sweep of -240, redo at 0 with +240. The
    // head's two barbs start from the arc's start point, (0.15, 0.55) or (0.85, 0.55).
    const qreal start = redo ? 0 : 180;
    const qreal head = redo ? 0.85 : 0.15;
    const qreal side = redo ? -1 : 1;
    p.arcMoveTo(0.15, 0.2, 0.7, 0.7, start);
    p.arcTo(0.15, 0.2, 0.7, 0.7, start, 240 * side * -1);
    p.moveTo(head, 0.55);
    p.lineTo(head - 0.1 * side, 0.35);
    p.moveTo(head, 0.55);
    p.lineTo(head + 0.2 * side, 0.45);
}

// Alternates outer points at radius 0.48 with inner points at 0.48 times inner, stepping π/points
// from the top. Five points give ten vertices 36 degrees apart.
void star(QPainterPath& p, int points, qreal inner) {
    QPolygonF shape;
    for (int i = 0; i < points * 2; ++i) {
        const qreal r = i % 2 == 0 ? 0.48 : 0.48 * inner;
        const qreal a = std::numbers::pi * i / points - std::numbers::pi / 2;
        shape << QPointF(0.5 + r * std::cos(a), 0.5 + r * std::sin(a));
    }
    p.addPolygon(shape);
    p.closeSubpath();
}

// Built once, on the first call, as a function-local static. Entry i draws icon i, and the array's
// type ties the table's length to kIconCount.
const std::array<Pictogram, RomIconArt::kIconCount>& pictograms() {
    static const std::array<Pictogram, RomIconArt::kIconCount> table = {{
        {true,
         [](QPainterPath& p) {
             polygon(p, {{0.2, 0.05}, {0.9, 0.5}, {0.2, 0.95}});
         }},
        {true,
         [](QPainterPath& p) {
             p.addRect(0.2, 0.1, 0.2, 0.8);
             p.addRect(0.6, 0.1, 0.2, 0.8);
         }},
        {true, [](QPainterPath& p) { p.addRect(0.15, 0.15, 0.7, 0.7); }},
        {true, [](QPainterPath& p) { p.addEllipse(QPointF(0.5, 0.5), 0.4, 0.4); }},
        {true,
         [](QPainterPath& p) {
             polygon(p, {{0.05, 0.5}, {0.5, 0.15}, {0.5, 0.85}});
             polygon(p, {{0.5, 0.5}, {0.95, 0.15}, {0.95, 0.85}});
         }},
        {true,
         [](QPainterPath& p) {
             polygon(p, {{0.95, 0.5}, {0.5, 0.15}, {0.5, 0.85}});
             polygon(p, {{0.5, 0.5}, {0.05, 0.15}, {0.05, 0.85}});
         }},
        {true,
         [](QPainterPath& p) {
             p.addRect(0.1, 0.15, 0.12, 0.7);
             polygon(p, {{0.22, 0.5}, {0.9, 0.15}, {0.9, 0.85}});
         }},
        {true,
         [](QPainterPath& p) {
             p.addRect(0.78, 0.15, 0.12, 0.7);
             polygon(p, {{0.78, 0.5}, {0.1, 0.15}, {0.1, 0.85}});
         }},
        {false,
         [](QPainterPath& p) {
             // A stroked arc of 300 degrees starting at 60, leaving a 60-degree gap.
             p.arcMoveTo(0.1, 0.1, 0.8, 0.8, 60);
             p.arcTo(0.1, 0.1, 0.8, 0.8, 60, 300);
         }},
        {true, [](QPainterPath& p) { arrow(p, -90); }},
        {true, [](QPainterPath& p) { arrow(p, 90); }},
        {true, [](QPainterPath& p) { arrow(p, 180); }},
        {true, [](QPainterPath& p) { arrow(p, 0); }},
        {true,
         [](QPainterPath& p) {
             p.addRect(0.4, 0.1, 0.2, 0.8);
             p.addRect(0.1, 0.4, 0.8, 0.2);
         }},
        {true, [](QPainterPath& p) { p.addRect(0.1, 0.4, 0.8, 0.2); }},
        {false,
         [](QPainterPath& p) {
             p.moveTo(0.1, 0.55);
             p.lineTo(0.4, 0.85);
             p.lineTo(0.9, 0.15);
         }},
        {false,
         [](QPainterPath& p) {
             p.moveTo(0.15, 0.15);
             p.lineTo(0.85, 0.85);
             p.moveTo(0.85, 0.15);
             p.lineTo(0.15, 0.85);
         }},
        {false,
         [](QPainterPath& p) {
             speaker(p);
             p.moveTo(0.6, 0.3);
             p.lineTo(0.95, 0.7);
             p.moveTo(0.95, 0.3);
             p.lineTo(0.6, 0.7);
         }},
        {false,
         [](QPainterPath& p) {
             speaker(p);
             // Adds a 100-degree arc, from -50 to 50 degrees, to the right of the speaker.
             p.arcMoveTo(0.3, 0.2, 0.5, 0.6, -50);
             p.arcTo(0.3, 0.2, 0.5, 0.6, -50, 100);
         }},
        {true,
         [](QPainterPath& p) {
             p.addEllipse(QPointF(0.5, 0.5), 0.45, 0.45);
             p.addEllipse(QPointF(0.5, 0.5), 0.25, 0.25);
             p.addEllipse(QPointF(0.5, 0.5), 0.1, 0.1);
         }},
        {true,
         [](QPainterPath& p) {
             p.addRect(0.2, 0.05, 0.08, 0.9);
             polygon(p, {{0.28, 0.05}, {0.85, 0.25}, {0.28, 0.45}});
         }},
        {false,
         [](QPainterPath& p) {
             p.addEllipse(QPointF(0.25, 0.75), 0.15, 0.15);
             p.addEllipse(QPointF(0.75, 0.75), 0.15, 0.15);
             p.moveTo(0.35, 0.65);
             p.lineTo(0.8, 0.05);
             p.moveTo(0.65, 0.65);
             p.lineTo(0.2, 0.05);
         }},
        {false, [](QPainterPath& p) { turnArrow(p, false); }},
        {false, [](QPainterPath& p) { turnArrow(p, true); }},
        {false,
         [](QPainterPath& p) {
             magnifierWithMinus(p);
             p.moveTo(0.42, 0.28);
             p.lineTo(0.42, 0.56);
         }},
        {false, [](QPainterPath& p) { magnifierWithMinus(p); }},
        {true,
         [](QPainterPath& p) {
             p.addRect(0.2, 0.45, 0.6, 0.5);
             p.addRect(0.3, 0.15, 0.08, 0.3);
             p.addRect(0.62, 0.15, 0.08, 0.3);
             p.addRect(0.3, 0.1, 0.4, 0.08);
         }},
        {false,
         [](QPainterPath& p) {
             // Three vertical and three horizontal lines at 0.1, 0.5 and 0.9 make a grid of four
             // cells.
             for (qreal v : {0.1, 0.5, 0.9}) {
                 p.moveTo(v, 0.1);
                 p.lineTo(v, 0.9);
                 p.moveTo(0.1, v);
                 p.lineTo(0.9, v);
             }
         }},
        {true, [](QPainterPath& p) { star(p, 5, 0.45); }},
        {true, [](QPainterPath& p) { star(p, 4, 0.3); }},
        {false,
         [](QPainterPath& p) {
             p.moveTo(0.05, 0.5);
             // Two quadratic curves meeting at x 0.05 and 0.95 form a pointed oval around a circle
             // of radius 0.15.
             p.quadTo(0.5, 0.05, 0.95, 0.5);
             p.quadTo(0.5, 0.95, 0.05, 0.5);
             p.addEllipse(QPointF(0.5, 0.5), 0.15, 0.15);
         }},
        {true,
         [](QPainterPath& p) {
             star(p, 8, 0.7);
             p.addEllipse(QPointF(0.5, 0.5), 0.15, 0.15);
         }},
    }};
    return table;
}

}  // namespace

// Only icons 0 to 9 get the padding zero: icon 7 gives "tessel_rom_icon_on_07", and icon 12 gives
// "tessel_rom_icon_on_12".
std::string RomIconArt::imageName(bool on, long icon) {
    return std::string(on ? kOnPrefix : kOffPrefix) +
           (icon >= 0 && icon < kPaddedBelow ? "0" : "") + std::to_string(icon);
}

bool RomIconArt::covers(std::string_view base) const {
    return parse(base).has_value();
}

std::vector<std::string> RomIconArt::names() const {
    std::vector<std::string> names;
    for (long icon = 0; icon < kIconCount; ++icon) {
        names.push_back(imageName(false, icon));
        names.push_back(imageName(true, icon));
    }
    return names;
}

// Every name, covered or not, gets the display background's size.
QSize RomIconArt::size(std::string_view) const {
    return kSize;
}

void RomIconArt::paint(QPainter& painter, std::string_view base, HardwareFinish) const {
    const auto request = parse(base);
    if (!request) {
        return;
    }
    LcdKeyArt::paintBackground(painter, request->on);

    // parse returns only icons below kIconCount, so the index is always in the table's range.
    const Pictogram& pictogram = pictograms()[static_cast<std::size_t>(request->icon)];
    QPainterPath unit;
    // Winding fill lets overlapping subpaths, such as the two bars of the plus or a star under a
    // circle, fill solid instead of cancelling as they would under QPainterPath's default odd-even
    // rule.
    unit.setFillRule(Qt::WindingFill);
    pictogram.draw(unit);
    // With the 48 by 34 background and an inset of 4, the glyph square is 26 pixels wide and
    // placed at (11, 4), so unit point (u, v) lands at (11 + 26u, 4 + 26v).
    const qreal side = kSize.height() - 2 * kGlyphInset;
    const QPointF origin((kSize.width() - side) / 2, kGlyphInset);
    QTransform toGlyph;
    toGlyph.translate(origin.x(), origin.y());
    toGlyph.scale(side, side);
    // The path is mapped before painting instead of scaling the painter, so the 1.6-pixel stroke
    // width is not scaled with the glyph.
    const QPainterPath glyph = toGlyph.map(unit);
    const QColor ink = request->on ? kLitInk : kUnlitInk;
    if (pictogram.fill) {
        painter.fillPath(glyph, ink);
    } else {
        painter.strokePath(glyph, QPen(ink, kStroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    }
}

}  // namespace vnl::surface
