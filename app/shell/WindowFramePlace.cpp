#include "app/shell/WindowFramePlace.h"

#include <QEvent>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <cstdio>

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

// "<x> <y>", the window's top-left corner.
std::optional<QPoint> parsePlace(const std::string& text) {
    int x = 0;
    int y = 0;
    char end = 0;
    if (std::sscanf(text.c_str(), "%d %d%c", &x, &y, &end) != 2) {
        return std::nullopt;
    }
    return QPoint(x, y);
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
        save();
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
    if (place && window_) {
        window_->move(*place);
    }
    return place.has_value();
}

void WindowFramePlace::save() const {
    if (!window_) {
        return;
    }
    const QPoint place = window_->pos();
    defaults_.setValue(frameKey(autosaveName_),
                       std::to_string(place.x()) + " " + std::to_string(place.y()));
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
    // Moved as a widget, so that Qt places it no more itself (a dialog
    // centres itself when shown otherwise), and as a native window, so that
    // the window manager takes the place even where Qt thinks it is already.
    window.move(place);
    window.winId();
    window.windowHandle()->setFramePosition(place);
}

void WindowFramePlace::standOver(QWidget& dialog, QWidget& owner) {
    dialog.winId();
    owner.winId();
    dialog.windowHandle()->setTransientParent(owner.windowHandle());
    dialog.adjustSize();
    QRect frame(QPoint(), dialog.size() + kDecoration);
    frame.moveCenter(owner.frameGeometry().center());
    if (const QScreen* screen = owner.screen()) {
        const QRect room = screen->availableGeometry();
        frame.moveLeft(keptWithin(frame.left(), frame.width(), room.left(), room.right() + 1));
        frame.moveTop(keptWithin(frame.top(), frame.height(), room.top(), room.bottom() + 1));
    }
    putAt(dialog, frame.topLeft());
}

bool WindowFramePlace::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Hide) {
        save();
    }
    return false;
}

}  // namespace vnl::shell
