#include "platform/x11/XTestEventSink.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/events/VirtualKeyTable.h"
#include "platform/x11/XAutoRepeat.h"
#include "platform/x11/XDisplayConnection.h"
#include "platform/x11/XKeyboardMap.h"
#include "platform/log/Log.h"

// Last: for _XSend and the display lock, which extensions use; it defines min
// and max as macros.
#include <X11/Xlibint.h>
#undef min
#undef max

namespace vnl::x11 {
namespace {

// A window property's items as Xlib gives them: 32-bit, stored in longs.
constexpr int kWindowFormat = 32;

// X coordinates are 16-bit on the wire.
int toCoordinate(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    return static_cast<int>(events::wholePixel(std::clamp(value, -32768.0, 32767.0)));
}

}  // namespace

XTestEventSink::XTestEventSink(std::string_view displayName, std::string_view withoutDisplay)
    : connection_(std::make_unique<XDisplayConnection>(
          displayName,
          withoutDisplay.empty() ? XDisplayConnection::kEventsDropped : withoutDisplay)),
      hold_(
          [this](std::uint32_t keysym) -> std::optional<std::uint32_t> {
              KeyCode keycode = keymap_->presentKeycodeFor(keysym);
              return keycode != 0 ? std::optional<std::uint32_t>(keycode) : std::nullopt;
          },
          [this](std::uint32_t keycode, bool down) { fakeKey(keycode, down); }) {
    if (!connection_->alive()) {
        return;
    }
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(connection_->display(), &eventBase, &errorBase, &major, &minor)) {
        log::error(
            "events: the X display \"%s\" has no XTEST extension; keyboard and mouse "
            "events are dropped",
            connection_->name().c_str());
        return;
    }
    keymap_ = std::make_unique<XKeyboardMap>(*connection_);
    autoRepeat_ = std::make_unique<XAutoRepeat>(connection_->display());
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (wayland != nullptr && *wayland != '\0') {
        activeWindowAtom_ = XInternAtom(connection_->display(), "_NET_ACTIVE_WINDOW", False);
    }
}

XTestEventSink::~XTestEventSink() {
    // Reads pending keymap changes first, so no binding that another client
    // has taken over is undone.
    if (!ready()) {
        return;
    }
    releaseEverything();
    keymap_.reset();
}

void XTestEventSink::keyDown(std::uint16_t keyCode, events::ModifierFlags modifiers) {
    sendKey(keyCode, modifiers, true);
}

void XTestEventSink::keyUp(std::uint16_t keyCode, events::ModifierFlags modifiers) {
    sendKey(keyCode, modifiers, false);
}

void XTestEventSink::mouseMove(events::Point point, events::ModifierFlags modifiers) {
    sendMouse(point, modifiers, ButtonChange::Stay);
}

void XTestEventSink::mouseDown(events::Point point, events::ModifierFlags modifiers) {
    countIfNoXWindowIsActive();
    sendMouse(point, modifiers, ButtonChange::Press);
}

void XTestEventSink::mouseDrag(events::Point point, events::ModifierFlags modifiers) {
    sendMouse(point, modifiers, ButtonChange::Stay);
}

void XTestEventSink::mouseUp(events::Point point, events::ModifierFlags modifiers) {
    sendMouse(point, modifiers, ButtonChange::Release);
}

void XTestEventSink::mouseDownHere(events::ModifierFlags modifiers) {
    countIfNoXWindowIsActive();
    sendMouse(std::nullopt, modifiers, ButtonChange::Press);
}

void XTestEventSink::mouseUpHere(events::ModifierFlags modifiers) {
    sendMouse(std::nullopt, modifiers, ButtonChange::Release);
}

void XTestEventSink::mouseMoveBy(double dx, double dy, events::ModifierFlags modifiers) {
    if (auto pointer = pointerPosition()) {
        sendMouse(events::Point{pointer->x + dx, pointer->y + dy}, modifiers, ButtonChange::Stay);
    }
}

void XTestEventSink::scroll(std::int32_t verticalPixels, std::int32_t horizontalPixels) {
    if (!ready()) {
        return;
    }
    countIfNoXWindowIsActive();
    sendWheel(verticalWheel_.add(verticalPixels), 4, 5);
    sendWheel(horizontalWheel_.add(horizontalPixels), 6, 7);
    XFlush(connection_->display());
}

std::optional<events::Point> XTestEventSink::pointerPosition() {
    if (!ready()) {
        return std::nullopt;
    }
    Display* display = connection_->display();
    Window root = 0;
    Window child = 0;
    int rootX = 0;
    int rootY = 0;
    int windowX = 0;
    int windowY = 0;
    unsigned int mask = 0;
    bool onScreen = XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX,
                                  &rootY, &windowX, &windowY, &mask);
    if (!onScreen || !connection_->alive()) {
        return std::nullopt;
    }
    return events::Point{static_cast<double>(rootX), static_cast<double>(rootY)};
}

// XWayland's window manager (the compositor) names the active X window, and
// none while a native window is in front: what is sent then goes to no
// application. A round trip, so asked only on XWayland and only for presses.
void XTestEventSink::countIfNoXWindowIsActive() {
    if (activeWindowAtom_ == 0 || !ready()) {
        return;
    }
    Display* display = connection_->display();
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    Window active = None;
    if (XGetWindowProperty(display, DefaultRootWindow(display), activeWindowAtom_, 0, 1, False,
                           XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
        data != nullptr && count == 1 && format == kWindowFormat) {
        active = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
    }
    if (data != nullptr) {
        XFree(data);
    }
    if (active == None) {
        ++outOfSight_;
    }
}

bool XTestEventSink::delivers() const {
    return keymap_ != nullptr && connection_->alive();
}

void XTestEventSink::sync() {
    if (ready()) {
        XSync(connection_->display(), False);
    }
}

// Keymap and keyboard-control changes reach this connection as events, the
// only ones it gets; reading them keeps the queue empty and what is
// remembered of the keyboard current.
bool XTestEventSink::ready() {
    if (!keymap_ || !connection_->alive()) {
        return false;
    }
    Display* display = connection_->display();
    while (XEventsQueued(display, QueuedAfterReading) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (autoRepeat_->handle(event)) {
            continue;
        }
        if (event.type == MappingNotify) {
            XRefreshKeyboardMapping(&event.xmapping);
            keymap_->invalidate();
        }
    }
    return connection_->alive();
}

void XTestEventSink::sendKey(std::uint16_t keyCode, events::ModifierFlags modifiers, bool down) {
    if (!ready()) {
        return;
    }
    std::uint32_t keysym = events::VirtualKeyTable::keysymFor(keyCode);
    if (keysym == NoSymbol) {
        reportDropped(keyCode, "has no X key");
        return;
    }
    if (down) {
        countIfNoXWindowIsActive();
        pressKey(keyCode, keysym, modifiers);
    } else {
        releaseKey(keysym, modifiers);
    }
    send();
}

// XFlush also reads whatever the server has sent meanwhile, two more system
// calls per key that ready() makes anyway before the next one.
void XTestEventSink::send() {
    Display* display = connection_->display();
    LockDisplay(display);
    _XSend(display, nullptr, 0);
    UnlockDisplay(display);
}

void XTestEventSink::pressKey(std::uint16_t keyCode, std::uint32_t keysym,
                              events::ModifierFlags modifiers) {
    if (auto held = hold_.heldCode(keysym)) {
        // Pressed again before its release: the same keycode once more.
        hold_.keyDown(keysym, *held, modifiers);
        return;
    }
    KeyCode keycode =
        keymap_->keycodeFor(keysym, [this](KeyCode code) { return hold_.holdsCode(code); });
    if (keycode == 0) {
        reportDropped(keyCode, "finds no free X keycode");
        return;
    }
    if (autoRepeat_->suppress(keycode)) {
        repeatSuppressed_.push_back(keycode);
    }
    hold_.keyDown(keysym, keycode, modifiers);
}

// The keycode the key went down with, even if the keymap changed since. A key
// not pressed here has nothing to release.
void XTestEventSink::releaseKey(std::uint32_t keysym, events::ModifierFlags modifiers) {
    if (auto keycode = hold_.keyUp(keysym, modifiers)) {
        restoreRepeat(*keycode);
    }
}

void XTestEventSink::sendMouse(std::optional<events::Point> point,
                               events::ModifierFlags modifiers, ButtonChange button) {
    if (!ready()) {
        return;
    }
    Display* display = connection_->display();
    hold_.around(modifiers, [&] {
        if (point) {
            XTestFakeMotionEvent(display, DefaultScreen(display), toCoordinate(point->x),
                                 toCoordinate(point->y), CurrentTime);
        }
        if (button == ButtonChange::Press && !buttonHeld_) {
            XTestFakeButtonEvent(display, Button1, True, CurrentTime);
            buttonHeld_ = true;
        } else if (button == ButtonChange::Release && buttonHeld_) {
            XTestFakeButtonEvent(display, Button1, False, CurrentTime);
            buttonHeld_ = false;
        }
    });
    XFlush(display);
}

void XTestEventSink::sendWheel(int clicks, unsigned int positiveButton,
                               unsigned int negativeButton) {
    unsigned int button = clicks > 0 ? positiveButton : negativeButton;
    for (int i = 0; i < std::abs(clicks); ++i) {
        XTestFakeButtonEvent(connection_->display(), button, True, CurrentTime);
        XTestFakeButtonEvent(connection_->display(), button, False, CurrentTime);
    }
}

void XTestEventSink::fakeKey(std::uint32_t keycode, bool down) {
    XTestFakeKeyEvent(connection_->display(), keycode, down ? True : False, CurrentTime);
}

void XTestEventSink::restoreRepeat(std::uint32_t keycode) {
    if (std::erase(repeatSuppressed_, keycode) > 0) {
        autoRepeat_->restore(static_cast<KeyCode>(keycode));
    }
}

void XTestEventSink::reportDropped(std::uint16_t keyCode, const char* reason) {
    if (reportedKeyCodes_.insert(keyCode).second) {
        log::info("events: key code 0x%02x %s; its key events are dropped", keyCode, reason);
    }
}

void XTestEventSink::releaseEverything() {
    hold_.releaseAll();
    for (std::uint32_t keycode : repeatSuppressed_) {
        autoRepeat_->restore(static_cast<KeyCode>(keycode));
    }
    repeatSuppressed_.clear();
    if (buttonHeld_) {
        XTestFakeButtonEvent(connection_->display(), Button1, False, CurrentTime);
        buttonHeld_ = false;
    }
}

}  // namespace vnl::x11
