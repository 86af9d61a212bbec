/*
 * Draws four fixed icons by name: a connection plug, green when connected and grey otherwise, and
 * a padlock, closed or open. covers and names use one list of the four names. size gives the lock
 * names 20 by 24 and every other name 16 by 16. paint draws nothing for names outside the list.
 * Only the lock's shackle follows the finish, through its legend colour.
 */
#include "app/surface/art/SmallIconArt.h"

#include <QPainter>
#include <QPainterPath>
#include <array>

#include "app/surface/art/FinishColors.h"

namespace vnl::surface {

namespace {

constexpr std::string_view kConnectedIcon = "tessel_connect_icon_on";
constexpr std::string_view kDisconnectedIcon = "tessel_connect_icon_off";
constexpr std::string_view kLockClosed = "lock_closed";
constexpr std::string_view kLockOpen = "lock_open";
constexpr auto kNames =
    std::to_array<std::string_view>({kConnectedIcon, kDisconnectedIcon, kLockClosed, kLockOpen});

constexpr QSize kConnectSize(16, 16);
constexpr QSize kLockSize(20, 24);
constexpr QColor kConnected(40, 196, 84);
constexpr QColor kDisconnected(150, 150, 156);
constexpr QColor kOutline(40, 40, 44);
constexpr QColor kLockBody(206, 160, 40);
constexpr qreal kShackleWidth = 2.5;
constexpr qreal kOpenShackleLift = 5;

// The body circle sits on half-pixel coordinates so its 1-pixel outline is sharp. The two prongs,
// at x 6 and 10, run from y 1 to 5 and are drawn after the body, so they overlap its top.
void paintConnection(QPainter& painter, bool connected) {
    const QColor fill = connected ? kConnected : kDisconnected;
    painter.setPen(QPen(kOutline, 1));
    painter.setBrush(fill);
    painter.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    painter.setPen(QPen(kOutline, 1.5, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(6, 1), QPointF(6, 5));
    painter.drawLine(QPointF(10, 1), QPointF(10, 5));
}

// The shackle is stroked first so the body, drawn over it, hides its feet. Closed, it is the upper
// half of an ellipse 9 wide and 10 tall, topping out at y 2.5, with both legs reaching the body
// top at y 11.5. Open, the arc and left leg move up 5, so the left leg stops at y 6.5 while the
// right still reaches the body.
void paintLock(QPainter& painter, bool open, HardwareFinish finish) {
    const QRectF body(2.5, 11.5, 15, 11);
    const qreal lift = open ? kOpenShackleLift : 0;
    QPainterPath shackle;
    shackle.moveTo(5.5, 11.5 - (open ? lift : 0));
    shackle.arcTo(QRectF(5.5, 2.5 - lift, 9, 10), 180, -180);
    shackle.lineTo(14.5, 11.5);
    painter.strokePath(shackle, QPen(FinishColors::of(finish).legend, kShackleWidth));
    painter.setPen(QPen(kOutline, 1));
    painter.setBrush(kLockBody);
    painter.drawRoundedRect(body, 2, 2);
    painter.setBrush(kOutline);
    // A keyhole dot of radius 1.5 at the body's centre, (10, 17).
    painter.drawEllipse(body.center(), 1.5, 1.5);
}

}  // namespace

bool SmallIconArt::covers(std::string_view base) const {
    for (std::string_view name : kNames) {
        if (name == base) {
            return true;
        }
    }
    return false;
}

std::vector<std::string> SmallIconArt::names() const {
    return {kNames.begin(), kNames.end()};
}

QSize SmallIconArt::size(std::string_view base) const {
    return base == kLockClosed || base == kLockOpen ? kLockSize : kConnectSize;
}

void SmallIconArt::paint(QPainter& painter, std::string_view base, HardwareFinish finish) const {
    if (base == kConnectedIcon || base == kDisconnectedIcon) {
        paintConnection(painter, base == kConnectedIcon);
    } else if (base == kLockClosed || base == kLockOpen) {
        paintLock(painter, base == kLockOpen, finish);
    }
}

}  // namespace vnl::surface
