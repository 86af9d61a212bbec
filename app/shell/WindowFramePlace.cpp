#include "app/shell/WindowFramePlace.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <utility>

#include "app/shell/FrameCorrection.h"
#include "platform/log/Log.h"

namespace vnl::shell {

namespace {

// The gap between the picture and a window placed beside it.
constexpr int kGap = 8;

// `start` moved as little as possible so that [start, start + length) lies
// within [low, high).
int keptWithin(int start, int length, int low, int high) {
    return std::max(low, std::min(start, high - length));
}

// One side, along its axis: the picture's start and the window's, and the
// length by which they overlap when both cannot fit (0 when they do).
struct AlongAxis {
    int picture;
    int window;
    int overlap;
};

// The window after the picture (right, below) on an axis where the screen
// runs from `low` to `high`.
AlongAxis after(int picture, int pictureLength, int windowLength, int low, int high) {
    const int need = pictureLength + kGap + windowLength;
    if (need <= high - low) {
        const int at = keptWithin(picture, need, low, high);
        return {at, at + pictureLength + kGap, 0};
    }
    return {low, high - windowLength, need - (high - low)};
}

// The window before the picture (left, above).
AlongAxis before(int picture, int pictureLength, int windowLength, int low, int high) {
    const int need = pictureLength + kGap + windowLength;
    if (need <= high - low) {
        const int at = keptWithin(picture - windowLength - kGap, need, low, high);
        return {at + windowLength + kGap, at, 0};
    }
    return {high - pictureLength, low, need - (high - low)};
}

// "<x> <y>", the window frame's top-left corner.
std::optional<QPoint> parsePlace(const std::string& text) {
    int x = 0;
    int y = 0;
    char end = 0;
    if (std::sscanf(text.c_str(), "%d %d%c", &x, &y, &end) != 2) {
        return std::nullopt;
    }
    return QPoint(x, y);
}

bool isPicture(const QWidget& window) {
    return window.windowFlags().testFlag(Qt::FramelessWindowHint);
}

// The frame's measures: as the window manager drew it when the window was
// shown, else as far as a window not yet shown can tell.
QMargins frameMargins(const QWidget& window) {
    if (isPicture(window)) {
        return {};
    }
    const QWindow* native = window.windowHandle();
    const QMargins drawn = native ? native->frameMargins() : QMargins();
    if (!drawn.isNull()) {
        return drawn;
    }
    const QSize guess = WindowFramePlace::kDecoration;
    return QMargins(guess.width() / 2, guess.height() - guess.width() / 2, guess.width() / 2,
                    guess.width() / 2);
}

// The band at the frame's top the user takes hold of the window by and
// reaches its menus in: title bar and menu bar; a picture's top.
int handleHeight(const QWidget& window) {
    if (isPicture(window)) {
        return std::min(window.height(), WindowFramePlace::kPictureHandleHeight);
    }
    const QLayout* layout = window.layout();
    const QWidget* bar = layout ? layout->menuBar() : nullptr;
    return frameMargins(window).top() + (bar ? bar->sizeHint().height() : 0);
}

QList<QRect> screenAreas() {
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens()) {
        areas.append(screen->availableGeometry());
    }
    return areas;
}

// How far `band` is from `screen` (0 when they meet), then how little of it
// lies there.
std::pair<int, int> distance(const QRect& band, const QRect& screen) {
    const int dx = std::max({0, screen.left() - band.right(), band.left() - screen.right()});
    const int dy = std::max({0, screen.top() - band.bottom(), band.top() - screen.bottom()});
    const QRect shared = band.intersected(screen);
    return {dx + dy, -(shared.width() * shared.height())};
}

}  // namespace

WindowFramePlace::WindowFramePlace(QWidget& window, prefs::Domain& defaults,
                                   std::string autosaveName)
    : window_(&window), defaults_(defaults), autosaveName_(std::move(autosaveName)) {
    window.installEventFilter(this);
}

WindowFramePlace::~WindowFramePlace() {
    if (window_) {
        window_->removeEventFilter(this);
        // A hidden window's place was written when it hid.
        if (window_->isVisible()) {
            save();
        }
    }
}

std::string WindowFramePlace::frameKey(std::string_view autosaveName) {
    return "NSWindow Frame " + std::string(autosaveName);
}

std::optional<QPoint> WindowFramePlace::stored() const {
    const auto value = defaults_.value(frameKey(autosaveName_));
    const std::string* text = value ? value->string() : nullptr;
    return text ? parsePlace(*text) : std::nullopt;
}

bool WindowFramePlace::restore() {
    const auto place = stored();
    if (!place || !window_) {
        return place.has_value();
    }
    const QMargins frame = frameMargins(*window_);
    const QSize size = window_->size().grownBy(frame);
    const QPoint reachable = inReach(*place, size, handleHeight(*window_), screenAreas());
    if (reachable != *place) {
        log::info("the stored place (%d, %d) of the window \"%s\" is out of reach on these "
                  "screens: it opens at (%d, %d)",
                  place->x(), place->y(), autosaveName_.c_str(), reachable.x(), reachable.y());
    }
    putAt(*window_, reachable);
    return true;
}

void WindowFramePlace::save() const {
    if (window_) {
        write(framePosition(*window_));
    }
}

void WindowFramePlace::write(const QPoint& place) const {
    defaults_.setValue(frameKey(autosaveName_),
                       std::to_string(place.x()) + " " + std::to_string(place.y()));
}

QPoint WindowFramePlace::inReach(const QPoint& place, const QSize& frame, int handle,
                                 const QList<QRect>& screens) {
    if (screens.isEmpty()) {
        return place;
    }
    const QRect band(place, QSize(frame.width(), std::min(handle, frame.height())));
    for (const QRect& screen : screens) {
        const QRect shared = band.intersected(screen);
        if (shared.height() == band.height() &&
            shared.width() >= std::min(kReachableWidth, band.width())) {
            return place;
        }
    }
    const QRect nearest = *std::min_element(
        screens.begin(), screens.end(),
        [&](const QRect& a, const QRect& b) { return distance(band, a) < distance(band, b); });
    return QPoint(
        keptWithin(place.x(), frame.width(), nearest.left(), nearest.right() + 1),
        keptWithin(place.y(), frame.height(), nearest.top(), nearest.bottom() + 1));
}

WindowFramePlace::Arrangement WindowFramePlace::beside(const QRect& picture, const QSize& size,
                                                      const QRect& screen) {
    const int left = screen.left();
    const int right = screen.right() + 1;
    const int top = screen.top();
    const int bottom = screen.bottom() + 1;
    const int across = keptWithin(picture.top(), size.height(), top, bottom);
    const int down = keptWithin(picture.left(), size.width(), left, right);
    const auto sideways = [&](const AlongAxis& x) {
        return std::pair{Arrangement{QPoint(x.window, across), QPoint(x.picture, picture.top())},
                         x.overlap * std::min(size.height(), picture.height())};
    };
    const auto upright = [&](const AlongAxis& y) {
        return std::pair{Arrangement{QPoint(down, y.window), QPoint(picture.left(), y.picture)},
                         y.overlap * std::min(size.width(), picture.width())};
    };
    const std::pair<Arrangement, int> sides[] = {
        sideways(after(picture.left(), picture.width(), size.width(), left, right)),
        sideways(before(picture.left(), picture.width(), size.width(), left, right)),
        upright(after(picture.top(), picture.height(), size.height(), top, bottom)),
        upright(before(picture.top(), picture.height(), size.height(), top, bottom))};
    // The least of the picture covered, then the least move of the picture.
    const auto cost = [&](const std::pair<Arrangement, int>& side) {
        return std::pair{side.second,
                         (side.first.picture - picture.topLeft()).manhattanLength()};
    };
    return std::min_element(std::begin(sides), std::end(sides),
                            [&](const auto& a, const auto& b) { return cost(a) < cost(b); })
        ->first;
}

void WindowFramePlace::putAt(QWidget& window, const QPoint& place) {
    QWindow* native = window.windowHandle();
    if (window.isVisible() && native && native->isExposed()) {
        // A place expected before the window was shown would otherwise
        // take it back at its next showing.
        FrameCorrection::forget(window);
        FrameCorrection::moveFrame(*native, place);
        return;
    }
    // Moved as a widget, so that Qt places it no more itself (a dialog
    // centres itself when shown otherwise); the frame is set right once the
    // window manager has framed it.
    window.move(place);
    FrameCorrection::expect(window, place);
}

QPoint WindowFramePlace::framePosition(const QWidget& window) {
    // The native window's, which follows the window manager; the widget's
    // own stays where Qt last put it for a while after the window is shown.
    const QWindow* native = window.windowHandle();
    return native ? native->framePosition() : window.pos();
}

void WindowFramePlace::standOver(QWidget& dialog, QWidget& owner) {
    dialog.winId();
    owner.winId();
    dialog.windowHandle()->setTransientParent(owner.windowHandle());
    dialog.adjustSize();
    QRect frame(QPoint(), dialog.size() + kDecoration);
    // Over where the owner goes: the window manager may have placed it
    // elsewhere first, and it is on its way back.
    QRect ownerFrame = owner.frameGeometry();
    if (const auto place = FrameCorrection::expected(owner)) {
        ownerFrame.moveTopLeft(*place);
    }
    frame.moveCenter(ownerFrame.center());
    if (const QScreen* screen = owner.screen()) {
        const QRect room = screen->availableGeometry();
        frame.moveLeft(keptWithin(frame.left(), frame.width(), room.left(), room.right() + 1));
        frame.moveTop(keptWithin(frame.top(), frame.height(), room.top(), room.bottom() + 1));
    }
    putAt(dialog, frame.topLeft());
}

bool WindowFramePlace::eventFilter(QObject* watched, QEvent* event) {
    // Sent only to a window that was shown; the native window still has
    // the place it was shown at.
    if (watched == window_ && event->type() == QEvent::Hide) {
        save();
    }
    return false;
}

}  // namespace vnl::shell
