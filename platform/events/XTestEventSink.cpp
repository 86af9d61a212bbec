#include "platform/events/XTestEventSink.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/events/VirtualKeyTable.h"
#include "platform/events/XAutoRepeat.h"
#include "platform/events/XDisplayConnection.h"
#include "platform/events/XKeyboardMap.h"
#include "platform/log/Log.h"

// Last: for _XSend and the display lock, which extensions use; it defines min
// and max as macros.
#include <X11/Xlibint.h>
#undef min
#undef max

namespace vnl::events {
namespace {

struct ModifierKey {
    ModifierFlags flag;
    KeySym keysym;
};

// Pressed in this order and released in reverse.
constexpr std::array kModifierKeys = {
    ModifierKey{kCommandFlag, XK_Control_L},
    ModifierKey{kShiftFlag, XK_Shift_L},
    ModifierKey{kOptionFlag, XK_Alt_L},
    ModifierKey{kControlFlag, XK_Super_L},
};

// The modifier a key is itself, so that holding it is not done twice.
ModifierFlags modifierOfKey(KeySym keysym) {
    switch (keysym) {
        case XK_Control_L:
        case XK_Control_R:
            return kCommandFlag;
        case XK_Shift_L:
        case XK_Shift_R:
            return kShiftFlag;
        case XK_Alt_L:
        case XK_Alt_R:
        case XK_Meta_L:
        case XK_Meta_R:
            return kOptionFlag;
        case XK_Super_L:
        case XK_Super_R:
            return kControlFlag;
        default:
            return 0;
    }
}

// X coordinates are 16-bit on the wire.
int toCoordinate(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    return static_cast<int>(wholePixel(std::clamp(value, -32768.0, 32767.0)));
}

}  // namespace

XTestEventSink::XTestEventSink(std::string_view displayName, std::string_view withoutDisplay)
    : connection_(std::make_unique<XDisplayConnection>(
          displayName,
          withoutDisplay.empty() ? XDisplayConnection::kEventsDropped : withoutDisplay)) {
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

void XTestEventSink::keyDown(std::uint16_t keyCode, ModifierFlags modifiers) {
    sendKey(keyCode, modifiers, true);
}

void XTestEventSink::keyUp(std::uint16_t keyCode, ModifierFlags modifiers) {
    sendKey(keyCode, modifiers, false);
}

void XTestEventSink::mouseMove(Point point, ModifierFlags modifiers) {
    sendMouse(point, modifiers, ButtonChange::Stay);
}

void XTestEventSink::mouseDown(Point point, ModifierFlags modifiers) {
    sendMouse(point, modifiers, ButtonChange::Press);
}

void XTestEventSink::mouseDrag(Point point, ModifierFlags modifiers) {
    sendMouse(point, modifiers, ButtonChange::Stay);
}

void XTestEventSink::mouseUp(Point point, ModifierFlags modifiers) {
    sendMouse(point, modifiers, ButtonChange::Release);
}

void XTestEventSink::scroll(std::int32_t verticalPixels, std::int32_t horizontalPixels) {
    if (!ready()) {
        return;
    }
    sendWheel(verticalWheel_.add(verticalPixels), 4, 5);
    sendWheel(horizontalWheel_.add(horizontalPixels), 6, 7);
    XFlush(connection_->display());
}

std::optional<Point> XTestEventSink::pointerPosition() {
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
    return Point{static_cast<double>(rootX), static_cast<double>(rootY)};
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

void XTestEventSink::sendKey(std::uint16_t keyCode, ModifierFlags modifiers, bool down) {
    if (!ready()) {
        return;
    }
    KeySym keysym = VirtualKeyTable::keysymFor(keyCode);
    if (keysym == NoSymbol) {
        reportDropped(keyCode, "has no X key");
        return;
    }
    if (down) {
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

void XTestEventSink::pressKey(std::uint16_t keyCode, unsigned long keysym,
                              ModifierFlags modifiers) {
    auto held = std::ranges::find(heldKeys_, keysym, &HeldKey::keysym);
    if (held != heldKeys_.end()) {
        // Pressed again before its release: the same keycode once more.
        auto pressed = pressModifiers(modifiers, keysym);
        fakeKey(held->keycode, true);
        releaseModifiers(pressed);
        return;
    }
    KeyCode keycode = keymap_->keycodeFor(keysym, [this](KeyCode code) { return isHeld(code); });
    if (keycode == 0) {
        reportDropped(keyCode, "finds no free X keycode");
        return;
    }
    auto pressed = pressModifiers(modifiers, keysym);
    bool repeatSuppressed = autoRepeat_->suppress(keycode);
    fakeKey(keycode, true);
    heldKeys_.push_back({keycode, keysym, repeatSuppressed, modifiers});
    heldModifierKeys_.insert(heldModifierKeys_.end(), pressed.begin(), pressed.end());
}

// The keycode the key went down with, even if the keymap changed since. A key
// not pressed here has nothing to release.
void XTestEventSink::releaseKey(unsigned long keysym, ModifierFlags modifiers) {
    auto held = std::ranges::find(heldKeys_, keysym, &HeldKey::keysym);
    if (held == heldKeys_.end()) {
        return;
    }
    HeldKey key = *held;
    heldKeys_.erase(held);
    auto pressed = pressModifiers(modifiers, keysym);
    release(key);
    releaseModifiers(pressed);
    releaseUnwantedModifiers();
}

void XTestEventSink::sendMouse(Point point, ModifierFlags modifiers, ButtonChange button) {
    if (!ready()) {
        return;
    }
    Display* display = connection_->display();
    auto pressed = pressModifiers(modifiers, NoSymbol);
    XTestFakeMotionEvent(display, DefaultScreen(display), toCoordinate(point.x),
                         toCoordinate(point.y), CurrentTime);
    if (button == ButtonChange::Press && !buttonHeld_) {
        XTestFakeButtonEvent(display, Button1, True, CurrentTime);
        buttonHeld_ = true;
    } else if (button == ButtonChange::Release && buttonHeld_) {
        XTestFakeButtonEvent(display, Button1, False, CurrentTime);
        buttonHeld_ = false;
    }
    releaseModifiers(pressed);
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

// Modifiers already down (held by the caller, or the key being sent) are left
// as they are.
std::vector<XTestEventSink::PressedModifier> XTestEventSink::pressModifiers(
    ModifierFlags modifiers, unsigned long ownKeysym) {
    ModifierFlags alreadyDown = modifierOfKey(ownKeysym) | heldModifiers();
    std::vector<PressedModifier> pressed;
    for (const ModifierKey& modifier : kModifierKeys) {
        if ((modifiers & modifier.flag) == 0 || (alreadyDown & modifier.flag) != 0) {
            continue;
        }
        KeyCode keycode = keymap_->presentKeycodeFor(modifier.keysym);
        if (keycode != 0) {
            fakeKey(keycode, true);
            pressed.push_back({modifier.flag, keycode});
        }
    }
    return pressed;
}

void XTestEventSink::releaseModifiers(const std::vector<PressedModifier>& pressed) {
    for (auto it = pressed.rbegin(); it != pressed.rend(); ++it) {
        fakeKey(it->keycode, false);
    }
}

void XTestEventSink::releaseUnwantedModifiers() {
    ModifierFlags wanted = 0;
    for (const HeldKey& key : heldKeys_) {
        wanted |= key.modifiers;
    }
    std::vector<PressedModifier> unwanted;
    std::erase_if(heldModifierKeys_, [&](const PressedModifier& modifier) {
        if ((modifier.flag & wanted) != 0) {
            return false;
        }
        unwanted.push_back(modifier);
        return true;
    });
    releaseModifiers(unwanted);
}

void XTestEventSink::fakeKey(std::uint8_t keycode, bool down) {
    XTestFakeKeyEvent(connection_->display(), keycode, down ? True : False, CurrentTime);
}

void XTestEventSink::release(const HeldKey& key) {
    fakeKey(key.keycode, false);
    if (key.repeatSuppressed) {
        autoRepeat_->restore(key.keycode);
    }
}

bool XTestEventSink::isHeld(std::uint8_t keycode) const {
    return std::ranges::find(heldKeys_, keycode, &HeldKey::keycode) != heldKeys_.end();
}

ModifierFlags XTestEventSink::heldModifiers() const {
    ModifierFlags held = 0;
    for (const HeldKey& key : heldKeys_) {
        held |= modifierOfKey(key.keysym);
    }
    for (const PressedModifier& modifier : heldModifierKeys_) {
        held |= modifier.flag;
    }
    return held;
}

void XTestEventSink::reportDropped(std::uint16_t keyCode, const char* reason) {
    if (reportedKeyCodes_.insert(keyCode).second) {
        log::info("events: key code 0x%02x %s; its key events are dropped", keyCode, reason);
    }
}

void XTestEventSink::releaseEverything() {
    for (auto it = heldKeys_.rbegin(); it != heldKeys_.rend(); ++it) {
        release(*it);
    }
    heldKeys_.clear();
    releaseModifiers(heldModifierKeys_);
    heldModifierKeys_.clear();
    if (buttonHeld_) {
        XTestFakeButtonEvent(connection_->display(), Button1, False, CurrentTime);
        buttonHeld_ = false;
    }
}

}  // namespace vnl::events
