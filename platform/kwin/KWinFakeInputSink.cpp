#include "platform/kwin/KWinFakeInputSink.h"

#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <algorithm>
#include <cmath>

#include "fake-input-client.h"
#include "keystate-client.h"
#include "platform/events/VirtualKeyTable.h"
#include "platform/kwin/KWinGrant.h"
#include "platform/log/Log.h"
#include "platform/wayland/WaylandConnection.h"

namespace vnl::kwin {
namespace {

using events::ModifierFlags;

constexpr std::uint32_t kPressed = 1;
constexpr std::uint32_t kReleased = 0;
constexpr std::uint32_t kVerticalAxis = 0;    // wl_pointer's vertical_scroll
constexpr std::uint32_t kHorizontalAxis = 1;  // wl_pointer's horizontal_scroll
// What KWin reports for one click of a real wheel, in wl_pointer axis units.
constexpr double kAxisPerClick = 15.0;
constexpr std::uint32_t kSeatVersion = 1;
constexpr char kAuthenticationReason[] =
    "types the keys and clicks that the control surface's buttons are set to";

// KWin's coordinates are 24.8 fixed point; far beyond any screen is clamped.
wl_fixed_t toFixed(double value) {
    constexpr double kLimit = 1 << 22;
    if (std::isnan(value)) {
        return 0;
    }
    return wl_fixed_from_double(events::wholePixel(std::clamp(value, -kLimit, kLimit)));
}

void ignoreEnter(void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {}
void ignoreLeave(void*, wl_keyboard*, std::uint32_t, wl_surface*) {}
void ignoreKey(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {}
void ignoreModifiers(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t,
                     std::uint32_t, std::uint32_t) {}
void ignoreCapabilities(void*, wl_seat*, std::uint32_t) {}
void ignoreName(void*, wl_seat*, const char*) {}

constexpr wl_seat_listener kSeatListener = {ignoreCapabilities, ignoreName};

// A key's lock state from KWin's keystate: only "locked" counts as on.
void setLock(KeymapKeycodes::Locks& locks, std::uint32_t key, std::uint32_t state) {
    const bool on = state == ORG_KDE_KWIN_KEYSTATE_STATE_LOCKED;
    if (key == ORG_KDE_KWIN_KEYSTATE_KEY_CAPSLOCK) {
        locks.capsLock = on;
    } else if (key == ORG_KDE_KWIN_KEYSTATE_KEY_NUMLOCK) {
        locks.numLock = on;
    }
}

}  // namespace

std::unique_ptr<KWinFakeInputSink> KWinFakeInputSink::open(const std::string& socket,
                                                           runloop::FdWatcher& loop,
                                                           std::string& whyNot) {
    auto connection = wayland::WaylandConnection::open(socket, whyNot);
    if (!connection) {
        return nullptr;
    }
    whyNot = KWinGrant::refusal(*connection, KWinGrant::kFakeInput);
    if (!whyNot.empty()) {
        return nullptr;
    }
    std::unique_ptr<KWinFakeInputSink> sink(new KWinFakeInputSink(std::move(connection)));
    if (!sink->bindAndWaitForKeymap(whyNot)) {
        return nullptr;
    }
    sink->flow_ = std::make_unique<wayland::WaylandEventFlow>(
        *sink->connection_, loop, "KWin on \"" + sink->connection_->socket() + "\"");
    sink->releaseWhatOthersLeft();
    log::info("events: keyboard and mouse events go through KWin's fake input on \"%s\" (%s)",
              sink->connection_->socket().c_str(),
              sink->locks_ ? "with Caps Lock and Num Lock followed"
                           : "KWin does not tell this program Caps Lock and Num Lock, so keys "
                             "whose symbol depends on them (the keypad's digits) are not typed; "
                             "install the suite again to grant it");
    return sink;
}

KWinFakeInputSink::KWinFakeInputSink(std::unique_ptr<wayland::WaylandConnection> connection)
    : connection_(std::move(connection)),
      // A modifier the keymap lacks is left out.
      hold_([this](std::uint32_t keysym) { return keymap_->evdevCodeFor(keysym); },
            [this](std::uint32_t evdevCode, bool down) { fakeKey(evdevCode, down); }) {}

KWinFakeInputSink::~KWinFakeInputSink() {
    flow_.reset();
    if (connection_->dispatchArrived() && connection_->alive()) {
        releaseEverything();
        // KWin drops what it has not read when it sees the connection close,
        // which would leave keys down: wait (bounded) until it has read it all.
        connection_->roundTrip();
    }
    if (keystate_ != nullptr) {
        org_kde_kwin_keystate_destroy(keystate_);
    }
    if (keyboard_ != nullptr) {
        wl_keyboard_destroy(keyboard_);
    }
    if (seat_ != nullptr) {
        wl_seat_destroy(seat_);
    }
    if (fakeInput_ != nullptr) {
        org_kde_kwin_fake_input_destroy(fakeInput_);
    }
}

bool KWinFakeInputSink::bindAndWaitForKeymap(std::string& whyNot) {
    const auto& fakeInput = *connection_->global(KWinGrant::kFakeInput);
    if (fakeInput.version < kKeyboardVersion) {
        whyNot = "KWin's fake input (version " + std::to_string(fakeInput.version) +
                 ") takes no keys; a KWin of Plasma 5.24 or later does";
        return false;
    }
    const auto* seat = connection_->global("wl_seat");
    if (seat == nullptr) {
        whyNot = "KWin offers no seat, so its keymap is unknown";
        return false;
    }
    fakeInput_ = static_cast<org_kde_kwin_fake_input*>(
        connection_->bind(fakeInput, &org_kde_kwin_fake_input_interface, kKeyboardVersion));
    seat_ = static_cast<wl_seat*>(connection_->bind(*seat, &wl_seat_interface, kSeatVersion));
    wl_seat_add_listener(seat_, &kSeatListener, this);
    keyboard_ = wl_seat_get_keyboard(seat_);
    static const wl_keyboard_listener keyboardListener = {&KWinFakeInputSink::onKeymap,
                                                          ignoreEnter,
                                                          ignoreLeave,
                                                          ignoreKey,
                                                          ignoreModifiers,
                                                          nullptr};
    wl_keyboard_add_listener(keyboard_, &keyboardListener, this);
    org_kde_kwin_fake_input_authenticate(fakeInput_, program_invocation_short_name,
                                         kAuthenticationReason);
    followLocks();
    if (!connection_->roundTrip() || !keymap_) {
        whyNot = "KWin sent no usable keymap within " +
                 std::to_string(wayland::WaylandConnection::kRoundTripDeadline.count()) + " ms";
        return false;
    }
    return true;
}

// Without KWin's keystate the locks stay unknown, and keys whose symbol
// depends on them are not typed.
void KWinFakeInputSink::followLocks() {
    const auto* global = connection_->global(KWinGrant::kKeyState);
    if (global == nullptr) {
        return;
    }
    keystate_ = static_cast<org_kde_kwin_keystate*>(
        connection_->bind(*global, &org_kde_kwin_keystate_interface, kKeyStateVersion));
    static const org_kde_kwin_keystate_listener listener = {&KWinFakeInputSink::onLockState};
    org_kde_kwin_keystate_add_listener(keystate_, &listener, this);
    org_kde_kwin_keystate_fetchStates(keystate_);
    locks_.emplace();
}

void KWinFakeInputSink::onLockState(void* data, org_kde_kwin_keystate* /*keystate*/,
                                    std::uint32_t key, std::uint32_t state) {
    auto* self = static_cast<KWinFakeInputSink*>(data);
    if (self->locks_) {
        setLock(*self->locks_, key, state);
    }
}

// Releasing a key that is up changes nothing in KWin.
void KWinFakeInputSink::releaseWhatOthersLeft() {
    for (std::uint32_t key : keymap_->keys()) {
        sendKey(key, false);
    }
    org_kde_kwin_fake_input_button(fakeInput_, BTN_LEFT, kReleased);
    // Written whole before any event of ours: bounded, as every round trip.
    connection_->roundTrip();
}

void KWinFakeInputSink::onKeymap(void* data, wl_keyboard* /*keyboard*/, std::uint32_t format,
                                 int fd, std::uint32_t size) {
    auto* self = static_cast<KWinFakeInputSink*>(data);
    if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
        self->takeKeymap(fd, size);
    }
    close(fd);
}

// Keys already down keep the codes they went down with.
void KWinFakeInputSink::takeKeymap(int fd, std::uint32_t size) {
    if (size == 0 || size > KeymapKeycodes::kMaxKeymapBytes) {
        log::warning("events: KWin's keymap (%u bytes) is refused; keys keep the previous one",
                     size);
        return;
    }
    void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapped == MAP_FAILED) {
        log::warning("events: KWin's keymap could not be read; keys keep the previous one");
        return;
    }
    // The text ends with a NUL that is no part of it.
    std::string_view text(static_cast<const char*>(mapped), size);
    if (auto end = text.find('\0'); end != std::string_view::npos) {
        text = text.substr(0, end);
    }
    auto keymap = KeymapKeycodes::parse(text);
    munmap(mapped, size);
    if (!keymap) {
        log::warning("events: KWin's keymap does not compile; keys keep the previous one");
        return;
    }
    keymap_ = std::move(keymap);
    reportedKeyCodes_.clear();
}

void KWinFakeInputSink::keyDown(std::uint16_t keyCode, ModifierFlags modifiers) {
    if (!connection_->alive()) {
        return;
    }
    std::uint32_t keysym = events::VirtualKeyTable::keysymFor(keyCode);
    if (keysym == XKB_KEY_NoSymbol) {
        reportMissingKey(keyCode, "has no key on this desktop");
        return;
    }
    pressKey(keyCode, keysym, modifiers);
    send();
}

void KWinFakeInputSink::keyUp(std::uint16_t keyCode, ModifierFlags modifiers) {
    if (!connection_->alive()) {
        return;
    }
    std::uint32_t keysym = events::VirtualKeyTable::keysymFor(keyCode);
    if (keysym == XKB_KEY_NoSymbol) {
        return;
    }
    // The code the key went down with, even if the keymap changed since. A
    // key not pressed here has nothing to release.
    if (hold_.keyUp(keysym, modifiers)) {
        send();
    }
}

void KWinFakeInputSink::mouseMove(events::Point point, ModifierFlags modifiers) {
    sendMouse(point, modifiers, ButtonChange::Stay);
}

void KWinFakeInputSink::mouseDown(events::Point point, ModifierFlags modifiers) {
    sendMouse(point, modifiers, ButtonChange::Press);
}

void KWinFakeInputSink::mouseDrag(events::Point point, ModifierFlags modifiers) {
    sendMouse(point, modifiers, ButtonChange::Stay);
}

void KWinFakeInputSink::mouseUp(events::Point point, ModifierFlags modifiers) {
    sendMouse(point, modifiers, ButtonChange::Release);
}

void KWinFakeInputSink::mouseDownHere(ModifierFlags modifiers) {
    sendMouse(std::nullopt, modifiers, ButtonChange::Press);
}

void KWinFakeInputSink::mouseUpHere(ModifierFlags modifiers) {
    sendMouse(std::nullopt, modifiers, ButtonChange::Release);
}

void KWinFakeInputSink::mouseMoveBy(double dx, double dy, ModifierFlags modifiers) {
    if (!connection_->alive()) {
        return;
    }
    hold_.around(modifiers, [&] {
        org_kde_kwin_fake_input_pointer_motion(fakeInput_, toFixed(dx), toFixed(dy));
    });
    send();
}

void KWinFakeInputSink::scroll(std::int32_t verticalPixels, std::int32_t horizontalPixels) {
    if (!connection_->alive()) {
        return;
    }
    int vertical = verticalWheel_.add(verticalPixels);
    int horizontal = horizontalWheel_.add(horizontalPixels);
    if (vertical != 0 || horizontal != 0) {
        sendWheel(vertical, kVerticalAxis);
        sendWheel(horizontal, kHorizontalAxis);
        send();
    }
}

bool KWinFakeInputSink::delivers() const {
    return connection_->alive();
}

void KWinFakeInputSink::send() {
    connection_->flush();
}

void KWinFakeInputSink::pressKey(std::uint16_t keyCode, std::uint32_t keysym,
                                 ModifierFlags modifiers) {
    const auto held = hold_.heldCode(keysym);
    auto stroke =
        keymap_->strokeFor(keysym, events::ModifierHold::keysymsOf(modifiers), locks_);
    if (held && (!stroke || stroke->code != *held)) {
        // Pressed again before its release, since when the keymap changed:
        // the same key once more, as it went down.
        stroke = KeymapKeycodes::Stroke{.code = *held};
    }
    if (!stroke) {
        reportMissingKey(keyCode, "has no key in KWin's keymap");
        return;
    }
    pressing_ = &*stroke;
    hold_.keyDown(keysym, stroke->code, modifiers);
    pressing_ = nullptr;
}

void KWinFakeInputSink::sendMouse(std::optional<events::Point> point, ModifierFlags modifiers,
                                  ButtonChange button) {
    if (!connection_->alive()) {
        return;
    }
    bool releasing = button == ButtonChange::Release && buttonHeld_;
    hold_.around(modifiers, [&] {
        if (point) {
            org_kde_kwin_fake_input_pointer_motion_absolute(fakeInput_, toFixed(point->x),
                                                            toFixed(point->y));
        }
        if (button == ButtonChange::Press && !buttonHeld_) {
            org_kde_kwin_fake_input_button(fakeInput_, BTN_LEFT, kPressed);
            buttonHeld_ = true;
        } else if (releasing) {
            org_kde_kwin_fake_input_button(fakeInput_, BTN_LEFT, kReleased);
            buttonHeld_ = false;
        }
    });
    send();
}

// Positive amounts scroll up or left, which Wayland's axes count negative.
void KWinFakeInputSink::sendWheel(int clicks, std::uint32_t axis) {
    if (clicks != 0) {
        org_kde_kwin_fake_input_axis(fakeInput_, axis,
                                     wl_fixed_from_double(-clicks * kAxisPerClick));
    }
}

// The key being pressed goes down with its level keys held around it, and
// the locks its level needs tapped before and after: they are KWin's state
// for that moment only.
void KWinFakeInputSink::fakeKey(std::uint32_t evdevCode, bool down) {
    if (!down || pressing_ == nullptr || evdevCode != pressing_->code) {
        sendKey(evdevCode, down);
        return;
    }
    const KeymapKeycodes::Stroke& stroke = *pressing_;
    auto tapLocks = [&] {
        for (std::uint32_t lock : stroke.lockKeys) {
            sendKey(lock, true);
            sendKey(lock, false);
        }
    };
    tapLocks();
    for (std::uint32_t key : stroke.levelKeys) {
        sendKey(key, true);
    }
    sendKey(evdevCode, true);
    for (auto key = stroke.levelKeys.rbegin(); key != stroke.levelKeys.rend(); ++key) {
        sendKey(*key, false);
    }
    tapLocks();
}

void KWinFakeInputSink::sendKey(std::uint32_t evdevCode, bool down) {
    org_kde_kwin_fake_input_keyboard_key(fakeInput_, evdevCode, down ? kPressed : kReleased);
}

void KWinFakeInputSink::reportMissingKey(std::uint16_t keyCode, const char* reason) {
    if (reportedKeyCodes_.insert(keyCode).second) {
        log::info("events: key code 0x%02x %s; its key events are dropped", keyCode, reason);
    }
}

void KWinFakeInputSink::releaseEverything() {
    hold_.releaseAll();
    if (buttonHeld_) {
        org_kde_kwin_fake_input_button(fakeInput_, BTN_LEFT, kReleased);
        buttonHeld_ = false;
    }
}

}  // namespace vnl::kwin
