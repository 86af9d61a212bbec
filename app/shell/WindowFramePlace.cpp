#include "app/shell/WindowFramePlace.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMenuBar>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <tuple>
#include <utility>

#include "app/shell/FramePlacement.h"
#include "app/shell/SessionPlatform.h"
#include "platform/log/Log.h"

namespace vnl::shell {

namespace {

// The gap between the picture and a window placed beside it.
constexpr int kGap = 8;

// The longest stored place the log repeats.
constexpr int kLoggedPlaceLength = 64;

// `start` moved as little as possible so that [start, start + length) lies
// within [low, high).
template <typename Number>
Number keptWithin(Number start, Number length, Number low, Number high) {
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
// runs from `low` to `high`. A window longer than the screen keeps its start
// (its title bar) on it.
AlongAxis after(int picture, int pictureLength, int windowLength, int low, int high) {
    const int need = pictureLength + kGap + windowLength;
    if (need <= high - low) {
        const int at = keptWithin(picture, need, low, high);
        return {at, at + pictureLength + kGap, 0};
    }
    return {low, std::max(low, high - windowLength), need - (high - low)};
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

void skipSpaces(std::string_view& text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
}

// A whole number at the start of `text`, taken off it. A number beyond the
// screens' reach reads as the farthest place a screen can have, which no
// window can be held at, never as a number wrapped back into view.
std::optional<int> takeCoordinate(std::string_view& text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::invalid_argument) {
        return std::nullopt;
    }
    if (error == std::errc::result_out_of_range) {
        value = text.front() == '-' ? std::numeric_limits<std::int64_t>::min()
                                    : std::numeric_limits<std::int64_t>::max();
    }
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    constexpr std::int64_t kFarthest = WindowFramePlace::kFarthestPlace;
    return static_cast<int>(std::clamp(value, -kFarthest, kFarthest));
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

// The size the window has on screen; for one not yet shown and never sized,
// the size Qt gives it when it shows it.
QSize shownSize(const QWidget& window) {
    if (window.isVisible() || window.testAttribute(Qt::WA_Resized)) {
        return window.size();
    }
    const QSize hint = window.sizeHint().expandedTo(window.minimumSize());
    return hint.isValid() ? hint : window.size();
}

const QMenuBar* menuBarOf(const QWidget& window) {
    const QLayout* layout = window.layout();
    return layout ? qobject_cast<const QMenuBar*>(layout->menuBar()) : nullptr;
}

// The band at the frame's top the user takes hold of the window by and
// reaches its menus in: title bar and menu bar; a picture's top.
int handleHeight(const QWidget& window) {
    if (isPicture(window)) {
        return std::min(shownSize(window).height(), WindowFramePlace::kPictureHandleHeight);
    }
    const QMenuBar* bar = menuBarOf(window);
    return frameMargins(window).top() + (bar ? bar->sizeHint().height() : 0);
}

// How far from the frame's left edge the menu titles reach; 0 without a bar.
int titlesWidth(const QWidget& window) {
    const QMenuBar* bar = isPicture(window) ? nullptr : menuBarOf(window);
    return bar ? frameMargins(window).left() + bar->sizeHint().width() : 0;
}

QList<QRect> screenAreas() {
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens()) {
        areas.append(screen->availableGeometry());
    }
    return areas;
}

// A rectangle in 64-bit numbers, right and bottom edges excluded: a place at
// either end of int plus a window's size stays a plain sum.
struct Area {
    std::int64_t left;
    std::int64_t top;
    std::int64_t right;
    std::int64_t bottom;

    static Area of(const QRect& rect) {
        return {rect.x(), rect.y(), rect.x() + std::int64_t{rect.width()},
                rect.y() + std::int64_t{rect.height()}};
    }
    std::int64_t sharedWidth(const Area& other) const {
        return std::max<std::int64_t>(
            0, std::min(right, other.right) - std::max(left, other.left));
    }
    std::int64_t sharedHeight(const Area& other) const {
        return std::max<std::int64_t>(
            0, std::min(bottom, other.bottom) - std::max(top, other.top));
    }
};

// How far `band` is from `screen` (0 when they meet), then how little of it
// lies there.
std::pair<std::int64_t, std::int64_t> distance(const Area& band, const Area& screen) {
    const std::int64_t dx =
        std::max<std::int64_t>({0, screen.left - band.right + 1, band.left - screen.right + 1});
    const std::int64_t dy =
        std::max<std::int64_t>({0, screen.top - band.bottom + 1, band.top - screen.bottom + 1});
    return {dx + dy, -(band.sharedWidth(screen) * band.sharedHeight(screen))};
}

// The start of a window of `length` kept within [low, high): between the two,
// so an int again.
int pulledWithin(int start, int length, std::int64_t low, std::int64_t high) {
    return static_cast<int>(keptWithin<std::int64_t>(start, length, low, high));
}

}  // namespace

WindowFramePlace::WindowFramePlace(QWidget& window, prefs::Domain& defaults,
                                   std::string autosaveName)
    : window_(&window), defaults_(defaults), autosaveName_(std::move(autosaveName)) {
    window.installEventFilter(this);
    followScreens();
}

// Queued: a screen going away is still listed while it is being removed,
// and a screen's new area comes before the windows Qt moves with it.
void WindowFramePlace::followScreens() {
    const auto check = [this] { keepInReach(screenAreas()); };
    const auto follow = [this, check](QScreen* screen) {
        connect(screen, &QScreen::availableGeometryChanged, this, check, Qt::QueuedConnection);
    };
    for (QScreen* screen : QGuiApplication::screens()) {
        follow(screen);
    }
    auto* application = qGuiApp;
    connect(application, &QGuiApplication::screenAdded, this, follow);
    connect(application, &QGuiApplication::screenAdded, this, check, Qt::QueuedConnection);
    connect(application, &QGuiApplication::screenRemoved, this, check, Qt::QueuedConnection);
}

void WindowFramePlace::keepInReach(const QList<QRect>& screens) {
    QWindow* native = window_ ? window_->windowHandle() : nullptr;
    if (!native || !window_->isVisible() || !native->isExposed() ||
        !SessionPlatform::placesWindows()) {
        return;
    }
    const QPoint place = framePosition(*window_);
    const QSize frame = window_->size().grownBy(frameMargins(*window_));
    const QPoint reachable =
        inReach(place, frame, handleHeight(*window_), screens, titlesWidth(*window_));
    if (reachable == place) {
        return;
    }
    log::info("the window \"%s\" at (%d, %d) is out of reach on the screens as they are now: "
              "it moves to (%d, %d)",
              autosaveName_.c_str(), place.x(), place.y(), reachable.x(), reachable.y());
    putAt(*window_, reachable);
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

std::optional<std::string> WindowFramePlace::storedText() const {
    const auto value = defaults_.value(frameKey(autosaveName_));
    const std::string* text = value ? value->string() : nullptr;
    return text ? std::optional(*text) : std::nullopt;
}

std::optional<QPoint> WindowFramePlace::parsePlace(std::string_view text) {
    skipSpaces(text);
    const auto x = takeCoordinate(text);
    if (!x || text.empty() || text.front() != ' ') {
        return std::nullopt;
    }
    skipSpaces(text);
    const auto y = takeCoordinate(text);
    skipSpaces(text);
    if (!y || !text.empty()) {
        return std::nullopt;
    }
    return QPoint(*x, *y);
}

std::optional<QPoint> WindowFramePlace::stored() const {
    const auto text = storedText();
    return text ? parsePlace(*text) : std::nullopt;
}

bool WindowFramePlace::restore() {
    const auto text = storedText();
    const auto place = text ? parsePlace(*text) : std::nullopt;
    if (!place || !window_ || !SessionPlatform::placesWindows()) {
        return place.has_value();
    }
    const QSize size = shownSize(*window_).grownBy(frameMargins(*window_));
    const QPoint reachable =
        inReach(*place, size, handleHeight(*window_), screenAreas(), titlesWidth(*window_));
    if (reachable != *place) {
        log::info("the stored place \"%.*s\" of the window \"%s\" is out of reach on these "
                  "screens: it opens at (%d, %d)",
                  static_cast<int>(std::min<std::size_t>(text->size(), kLoggedPlaceLength)),
                  text->data(), autosaveName_.c_str(), reachable.x(), reachable.y());
    }
    putAt(*window_, reachable);
    return true;
}

void WindowFramePlace::save() {
    if (window_) {
        noteWhileFramed();
        if (!putElsewhere()) {
            write(whereItStands());
        }
    }
}

// Where the frame stood when the shown window last moved (the window
// manager framing it, a drag, a move of ours): read then, while the window
// manager has the window framed, or before it has framed it, when the
// content stands where the frame goes. Read at a hide, the frame may be gone
// already, and the content's place would be taken for the frame's.
void WindowFramePlace::noteWhereItStands() {
    if (window_ && window_->isVisible()) {
        standsAt_ = framePosition(*window_);
        noteWhereItWasPut();
    }
}

// Where the shown window first stood once mapped, beside where it was
// asked to go. A compositor that places XWayland windows itself (sway) takes
// no notice of the place asked for. Only there: an X11 window manager puts a
// window where it was asked and may send no move at all, so the first move
// noted can be the user's own drag.
void WindowFramePlace::noteWhereItWasPut() {
    const QWindow* native = window_->windowHandle();
    if (placedAt_ || !native || !native->isExposed() || !SessionPlatform::throughXWayland()) {
        return;
    }
    placedAt_ = standsAt_;
    asked_ = FramePlacement::takeGiven(*window_);
    if (asked_ && *asked_ != *placedAt_) {
        log::info("the window manager put the window \"%s\" at (%d, %d), not at (%d, %d) where "
                  "it was left: its stored place stays until the window is moved",
                  autosaveName_.c_str(), placedAt_->x(), placedAt_->y(), asked_->x(), asked_->y());
    }
}

// The window stands where the window manager put it, elsewhere than it was
// asked to go, and has not moved since: that place is the window manager's
// choice, not the user's, and the place the user left it at stays.
bool WindowFramePlace::putElsewhere() const {
    return asked_ && placedAt_ && *asked_ != *placedAt_ && whereItStands() == *placedAt_;
}

// The frame's measures can reach Qt after the window's last move: a window
// shown again may be told where it stands while the measures Qt has are
// still those of the unmapped window (none), and the measures that follow
// come with no move. Read once more, then, while the window is mapped and
// not yet asked to unmap (its close, the application's end), when Qt has
// what the window manager said of the frame.
void WindowFramePlace::noteWhileFramed() {
    const QWindow* native = window_ ? window_->windowHandle() : nullptr;
    if (native && native->isExposed()) {
        noteWhereItStands();
    }
}

QPoint WindowFramePlace::whereItStands() const {
    return standsAt_.value_or(framePosition(*window_));
}

// Where windows are neither placed nor told where they stand (Wayland),
// every window reads as standing at the origin: the stored place stays.
void WindowFramePlace::write(const QPoint& place) const {
    if (!SessionPlatform::placesWindows()) {
        return;
    }
    defaults_.setValue(frameKey(autosaveName_),
                       std::to_string(place.x()) + " " + std::to_string(place.y()));
}

QPoint WindowFramePlace::inReach(const QPoint& place, const QSize& frame, int handle,
                                 const QList<QRect>& screens, int titles) {
    if (screens.isEmpty()) {
        return place;
    }
    const int width = std::max(0, frame.width());
    const int height = std::max(0, frame.height());
    const Area band{place.x(), place.y(), place.x() + std::int64_t{width},
                    place.y() + std::int64_t{std::clamp(handle, 0, height)}};
    const std::int64_t bandHeight = band.bottom - band.top;
    const std::int64_t holdWidth = std::min<std::int64_t>(kReachableWidth, width);
    const Area titleBand{band.left, band.top, band.left + std::clamp(titles, 0, width),
                         band.bottom};
    for (const QRect& screen : screens) {
        const Area area = Area::of(screen);
        if (band.sharedHeight(area) == bandHeight && band.sharedWidth(area) >= holdWidth &&
            titleBand.sharedWidth(area) == titleBand.right - titleBand.left) {
            return place;
        }
    }
    const QRect nearest =
        *std::min_element(screens.begin(), screens.end(), [&](const QRect& a, const QRect& b) {
            return distance(band, Area::of(a)) < distance(band, Area::of(b));
        });
    const Area room = Area::of(nearest);
    return QPoint(pulledWithin(place.x(), width, room.left, room.right),
                  pulledWithin(place.y(), height, room.top, room.bottom));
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

QPoint WindowFramePlace::clearOf(const QRect& picture, const QSize& size, const QRect& screen,
                                 const QList<QRect>& others) {
    const int right = picture.right() + 1 + kGap;
    const int left = picture.left() - kGap - size.width();
    const int below = picture.bottom() + 1 + kGap;
    const int above = picture.top() - kGap - size.height();
    const int alongTop = picture.top();
    const int alongBottom = picture.bottom() + 1 - size.height();
    const int alongLeft = picture.left();
    const int alongRight = picture.right() + 1 - size.width();
    QList<QPoint> candidates = {{right, alongTop},   {right, alongBottom}, {left, alongTop},
                                {left, alongBottom}, {alongLeft, below},   {alongRight, below},
                                {alongLeft, above},  {alongRight, above}};
    // Then every place lined up with the picture, the screen's edges or a
    // window there: where the room beside the picture is taken, the room
    // beside those may be free.
    QList<int> across = {alongLeft, right, left, alongRight, screen.left(),
                         screen.right() + 1 - size.width()};
    QList<int> down = {alongTop, below, above, alongBottom, screen.top(),
                       screen.bottom() + 1 - size.height()};
    for (const QRect& other : others) {
        across << other.right() + 1 + kGap << other.left() - kGap - size.width() << other.left();
        down << other.bottom() + 1 + kGap << other.top() - kGap - size.height() << other.top();
    }
    for (const int x : across) {
        for (const int y : down) {
            candidates.append({x, y});
        }
    }
    const auto covered = [](const QRect& a, const QRect& b) {
        const QRect shared = a.intersected(b);
        return std::int64_t{shared.width()} * shared.height();
    };
    const auto cost = [&](const QPoint& candidate) {
        const QRect window(
            QPoint(keptWithin(candidate.x(), size.width(), screen.left(), screen.right() + 1),
                   keptWithin(candidate.y(), size.height(), screen.top(), screen.bottom() + 1)),
            size);
        std::int64_t overOthers = 0;
        for (const QRect& other : others) {
            overOthers += covered(window, other);
        }
        return std::tuple{covered(window, picture), overOthers, window.topLeft()};
    };
    const auto best = std::min_element(
        candidates.begin(), candidates.end(), [&](const QPoint& a, const QPoint& b) {
            const auto [pictureA, othersA, placeA] = cost(a);
            const auto [pictureB, othersB, placeB] = cost(b);
            return std::pair{pictureA, othersA} < std::pair{pictureB, othersB};
        });
    return std::get<2>(cost(*best));
}

void WindowFramePlace::putBeside(QWidget& window, const QWidget& picture,
                                 const QList<const QWidget*>& others) {
    if (!picture.screen()) {
        return;
    }
    QList<QRect> standing;
    for (const QWidget* other : others) {
        if (other && other != &window && (other->isVisible() || FramePlacement::pending(*other))) {
            standing.append(frameRect(*other));
        }
    }
    putAt(window, clearOf(frameRect(picture), frameRect(window).size(),
                          picture.screen()->availableGeometry(), standing));
}

void WindowFramePlace::putAt(QWidget& window, const QPoint& place) {
    FramePlacement::put(window, place);
}

QPoint WindowFramePlace::framePosition(const QWidget& window) {
    // The native window's, which follows the window manager; the widget's
    // own stays where Qt last put it for a while after the window is shown.
    const QWindow* native = window.windowHandle();
    return native ? native->framePosition() : window.pos();
}

QRect WindowFramePlace::frameRect(const QWidget& window) {
    const QSize size = shownSize(window).grownBy(frameMargins(window));
    if (const auto place = FramePlacement::pending(window)) {
        return QRect(*place, size);
    }
    return QRect(window.isVisible() ? framePosition(window) : window.pos(), size);
}

void WindowFramePlace::standOver(QWidget& dialog, QWidget& owner) {
    dialog.winId();
    owner.winId();
    dialog.windowHandle()->setTransientParent(owner.windowHandle());
    dialog.adjustSize();
    QRect frame(QPoint(), dialog.size() + kDecoration);
    // Over where the owner goes when it is yet to be shown.
    QRect ownerFrame = owner.frameGeometry();
    if (const auto place = FramePlacement::pending(owner)) {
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
    // A hide is sent only to a window that was shown. Its place is given
    // again for the next showing: the window manager would otherwise place
    // it by what Qt last sent, which a size set meanwhile turns into the
    // content's place.
    if (watched != window_) {
        return false;
    }
    if (event->type() == QEvent::Show) {
        standsAt_.reset();
        placedAt_.reset();
        asked_.reset();
    } else if (event->type() == QEvent::Move) {
        noteWhereItStands();
    } else if (event->type() == QEvent::Close) {
        noteWhileFramed();
    } else if (event->type() == QEvent::Hide && SessionPlatform::placesWindows()) {
        const bool elsewhere = putElsewhere();
        const QPoint place = elsewhere ? *asked_ : whereItStands();
        if (!elsewhere) {
            write(place);
        }
        putAt(*window_, place);
    }
    return false;
}

}  // namespace vnl::shell
