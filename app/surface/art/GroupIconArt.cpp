/*
 * Paints the 32 by 32 group pictograms from a fixed table that maps each exact name to a drawing
 * function; covers, names and paint all read that table, covers and paint through iconNamed. The
 * drawings use fixed coordinates on the 32-pixel grid and ignore the finish.
 * genericApplicationIcon asks the desktop's icon theme first and paints the table's own
 * application picture only when the theme has none.
 */
#include "app/surface/art/GroupIconArt.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <array>

namespace vnl::surface {

namespace {

constexpr QColor kOutline(40, 40, 44);
constexpr QColor kCap(196, 198, 204);
constexpr QColor kDarkCap(84, 86, 92);
constexpr QColor kLight(250, 196, 60);
constexpr QColor kLcd(86, 168, 232);
constexpr QColor kSlot(30, 30, 34);
// Theme name asked of QIcon::fromTheme before the painted fallback is used.
constexpr char kGenericApplicationTheme[] = "application-x-executable";

using Paint = void (*)(QPainter&);

// Shared rounded key with a 1.5-pixel outline and the given fill; callers draw their marks on top
// afterwards.
void button(QPainter& p, const QRectF& r, qreal radius, const QColor& fill) {
    p.setPen(QPen(kOutline, 1.5));
    p.setBrush(fill);
    p.drawRoundedRect(r, radius, radius);
}

// Knob centred on the grid's middle (16,16), with a white pointer straight up that ends 2 pixels
// inside the rim.
void knob(QPainter& p, qreal radius) {
    p.setPen(QPen(kOutline, 1.5));
    p.setBrush(kDarkCap);
    p.drawEllipse(QPointF(16, 16), radius, radius);
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(16, 16), QPointF(16, 16 - radius + 2));
}

// A corner radius of 7 on a 15-high key rounds its ends nearly to semicircles.
void paintRoundButton(QPainter& p) {
    button(p, {5.5, 8.5, 21, 15}, 7, kCap);
}
void paintRectButton(QPainter& p) {
    button(p, {4.5, 9.5, 23, 13}, 2, kCap);
}
void paintLightedSquare(QPainter& p) {
    button(p, {6.5, 6.5, 19, 19}, 2, kCap);
    p.setBrush(kLight);
    p.drawRect(QRectF(11.5, 11.5, 9, 9));
}
void paintTransport(QPainter& p) {
    button(p, {3.5, 7.5, 25, 17}, 3, kCap);
    QPainterPath play;
    play.moveTo(12, 11);
    play.lineTo(21, 16);
    play.lineTo(12, 21);
    play.closeSubpath();
    p.fillPath(play, kOutline);
}
void paintEncoder(QPainter& p) {
    knob(p, 11);
}
void paintEncoderWithRing(QPainter& p) {
    p.setPen(QPen(kLight, 2, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(16, 16), 14, 14);
    knob(p, 9);
}
void paintTrackball(QPainter& p) {
    QRadialGradient shine(QPointF(12, 11), 16);
    shine.setColorAt(0, Qt::white);
    shine.setColorAt(1, kDarkCap);
    p.setPen(QPen(kOutline, 1.5));
    p.setBrush(shine);
    p.drawEllipse(QPointF(16, 16), 12, 12);
}
void paintRing(QPainter& p) {
    p.setPen(QPen(kOutline, 1.5));
    p.setBrush(kCap);
    p.drawEllipse(QPointF(16, 16), 14, 14);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(16, 16), 8, 8);
}
// Three by three keys 6.5 wide at an 8.5 pitch: columns start at 4.5, 13 and 21.5, and the last
// ends at 28.
void paintKeypad(QPainter& p) {
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            button(p, {4.5 + 8.5 * column, 4.5 + 8.5 * row, 6.5, 6.5}, 1, kCap);
        }
    }
}
// One arrow is built pointing up from the origin, then each copy is rotated a quarter turn more
// and moved to (16,16); the centre key is drawn last so it sits over the arrows.
void paintCursorPad(QPainter& p) {
    QPainterPath cross;
    for (int quarter = 0; quarter < 4; ++quarter) {
        QTransform turn;
        turn.translate(16, 16).rotate(90.0 * quarter);
        QPainterPath arrow;
        arrow.moveTo(0, -14);
        arrow.lineTo(6, -7);
        arrow.lineTo(-6, -7);
        arrow.closeSubpath();
        cross.addPath(turn.map(arrow));
    }
    p.fillPath(cross, kDarkCap);
    button(p, {11.5, 11.5, 9, 9}, 4.5, kCap);
}
void paintFader(QPainter& p) {
    p.fillRect(QRectF(14.5, 3, 3, 26), kSlot);
    button(p, {8.5, 12.5, 15, 7}, 1, kCap);
}
// The plain fader picture with a lamp dot on the cap's centre.
void paintFaderTouch(QPainter& p) {
    paintFader(p);
    p.setPen(Qt::NoPen);
    p.setBrush(kLight);
    p.drawEllipse(QPointF(16, 16), 2.5, 2.5);
}
void paintReset(QPainter& p) {
    button(p, {10.5, 10.5, 11, 11}, 5.5, kCap);
}
void paintLcdKey(QPainter& p) {
    button(p, {4.5, 6.5, 23, 19}, 2, kLcd);
    p.setPen(QPen(Qt::black, 1.5));
    p.drawLine(QPointF(8, 14), QPointF(24, 14));
    p.drawLine(QPointF(8, 19), QPointF(19, 19));
}
void paintApplication(QPainter& p) {
    button(p, {3.5, 5.5, 25, 21}, 3, Qt::white);
    p.fillRect(QRectF(4.5, 6.5, 23, 5), kLcd);
    p.setPen(QPen(kDarkCap, 1.5));
    p.drawLine(QPointF(8, 16), QPointF(24, 16));
    p.drawLine(QPointF(8, 21), QPointF(20, 21));
}

struct Icon {
    std::string_view name;
    Paint paint;
};

// Names are matched exactly, so "minifdr" and "mini_fader_touch", or "encoder" and
// "kestrelencoder", never stand in for each other.
constexpr auto kIcons = std::to_array<Icon>({
    {"tsl_btn", paintRoundButton},
    {"xport", paintTransport},
    {"encoder", paintEncoder},
    {"rect_btn", paintRectButton},
    {"tball", paintTrackball},
    {"tb_ring", paintRing},
    {"keypad", paintKeypad},
    {"vstick", paintCursorPad},
    {"mini_fader_touch", paintFaderTouch},
    {"minifdr", paintFader},
    {"tessel_mini_reset", paintReset},
    {"kdw_mini_lcd", paintLcdKey},
    {"tessellightedsquare", paintLightedSquare},
    {"kestrelencoder", paintEncoderWithRing},
    {GroupIconArt::kGenericApplicationIcon, paintApplication},
});

const Icon* iconNamed(std::string_view base) {
    for (const Icon& icon : kIcons) {
        if (icon.name == base) {
            return &icon;
        }
    }
    return nullptr;
}

}  // namespace

// The fallback paints on a transparent pixmap through a temporary GroupIconArt; the finish passed
// has no effect, as paint ignores it.
QPixmap GroupIconArt::genericApplicationIcon() {
    const QIcon themed = QIcon::fromTheme(kGenericApplicationTheme);
    if (!themed.isNull()) {
        return themed.pixmap(kSide, kSide);
    }
    QPixmap painted(kSide, kSide);
    painted.fill(Qt::transparent);
    QPainter painter(&painted);
    GroupIconArt().paint(painter, kGenericApplicationIcon, HardwareFinish::Silver);
    return painted;
}

bool GroupIconArt::covers(std::string_view base) const {
    return iconNamed(base) != nullptr;
}

std::vector<std::string> GroupIconArt::names() const {
    std::vector<std::string> names;
    for (const Icon& icon : kIcons) {
        names.emplace_back(icon.name);
    }
    return names;
}

// Every name, covered or not, reports 32 by 32.
QSize GroupIconArt::size(std::string_view) const {
    return {kSide, kSide};
}

// Unknown names leave the painter untouched, antialiasing included.
void GroupIconArt::paint(QPainter& painter, std::string_view base, HardwareFinish) const {
    if (const Icon* icon = iconNamed(base)) {
        painter.setRenderHint(QPainter::Antialiasing);
        icon->paint(painter);
    }
}

}  // namespace vnl::surface
