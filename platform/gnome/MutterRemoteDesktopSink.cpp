#include "platform/gnome/MutterRemoteDesktopSink.h"

#include <X11/keysym.h>
#include <linux/input-event-codes.h>
#include <syslog.h>

#include <algorithm>
#include <cmath>

#include "platform/events/VirtualKeyTable.h"
#include "platform/gnome/ShellExtension.h"
#include "platform/log/Log.h"

namespace vnl::gnome {
namespace {

using events::ModifierFlags;
using events::Point;

constexpr const char* kMutterName = "org.gnome.Mutter.RemoteDesktop";
constexpr const char* kMutterPath = "/org/gnome/Mutter/RemoteDesktop";
constexpr const char* kMutterInterface = "org.gnome.Mutter.RemoteDesktop";
constexpr const char* kSessionInterface = "org.gnome.Mutter.RemoteDesktop.Session";

constexpr std::uint32_t kNoKeysym = 0;
constexpr std::uint32_t kVerticalAxis = 0;
constexpr std::uint32_t kHorizontalAxis = 1;

// The extension takes whole pixels within what a 32-bit coordinate holds.
std::int32_t toCoordinate(double value) {
    constexpr double kLimit = 1 << 24;
    if (std::isnan(value)) {
        return 0;
    }
    return static_cast<std::int32_t>(events::wholePixel(std::clamp(value, -kLimit, kLimit)));
}

int onSessionClosed(sd_bus_message*, void* userdata, sd_bus_error*) {
    *static_cast<bool*>(userdata) = true;
    return 0;
}

}  // namespace

std::unique_ptr<MutterRemoteDesktopSink> MutterRemoteDesktopSink::open(std::string_view busAddress,
                                                                       std::string& reason) {
    std::string why;
    auto bus = BusConnection::open(busAddress, why);
    std::unique_ptr<MutterRemoteDesktopSink> sink;
    if (bus) {
        sink.reset(new MutterRemoteDesktopSink(std::move(bus), std::string(busAddress)));
        if (sink->startSession(why)) {
            log::info("events: keys and mouse go through GNOME's remote desktop session %s",
                      sink->sessionPath_.c_str());
            return sink;
        }
    }
    reason =
        "keys and mouse events cannot reach the windows of this GNOME session: mutter's "
        "remote desktop interface (org.gnome.Mutter.RemoteDesktop on the session bus) gave "
        "no session (" +
        why +
        "). It is part of GNOME on Wayland; start the suite inside the user's GNOME session, "
        "where the session bus is that of the desktop";
    return nullptr;
}

MutterRemoteDesktopSink::MutterRemoteDesktopSink(std::unique_ptr<BusConnection> bus,
                                                 std::string busAddress)
    : bus_(std::move(bus)),
      busAddress_(std::move(busAddress)),
      dropped_(LOG_INFO, "events on GNOME", "event(s)") {}

MutterRemoteDesktopSink::~MutterRemoteDesktopSink() {
    // Mutter releases whatever a stopped session holds.
    stopSession(true);
}

bool MutterRemoteDesktopSink::startSession(std::string& reason) {
    lastOpenAttempt_ = std::chrono::steady_clock::now();
    if (!bus_ || !bus_->connected()) {
        extension_.reset();
        bus_ = BusConnection::open(busAddress_, reason);
        if (!bus_) {
            return false;
        }
    }
    auto reply = bus_->call(kMutterName, kMutterPath, kMutterInterface, "CreateSession",
                            kCallDeadline, nullptr, reason);
    const char* path = nullptr;
    if (!reply || sd_bus_message_read(reply.get(), "o", &path) < 0) {
        if (reply) {
            reason = "CreateSession answered without a session";
        }
        return false;
    }
    sessionPath_ = path;
    sessionClosed_ = false;
    // A new session starts with nothing down: mutter released what the last
    // one held.
    hold_ = emptyHold();
    // Only the peer that made the session may say it closed.
    const char* peer = sd_bus_message_get_sender(reply.get());
    sd_bus_slot* slot = nullptr;
    if (peer == nullptr ||
        sd_bus_match_signal(bus_->bus(), &slot, peer, sessionPath_.c_str(), kSessionInterface,
                            "Closed", onSessionClosed, &sessionClosed_) < 0) {
        slot = nullptr;
    }
    closedMatch_.reset(slot);
    if (!bus_->call(kMutterName, sessionPath_.c_str(), kSessionInterface, "Start", kCallDeadline,
                    nullptr, reason)) {
        stopSession(true);
        return false;
    }
    primeKeyboard();
    return !sessionPath_.empty();
}

void MutterRemoteDesktopSink::stopSession(bool waitForMutter) {
    closedMatch_.reset();
    if (!sessionPath_.empty() && bus_ && bus_->connected() && !sessionClosed_) {
        if (waitForMutter) {
            std::string ignored;
            bus_->call(kMutterName, sessionPath_.c_str(), kSessionInterface, "Stop", kCallDeadline,
                       nullptr, ignored);
        } else {
            // A session given up on still holds its keys in mutter: a Stop
            // that mutter runs when it catches up releases them, and nothing
            // waits for it.
            sd_bus_call_method_async(bus_->bus(), nullptr, kMutterName, sessionPath_.c_str(),
                                     kSessionInterface, "Stop", nullptr, nullptr, "");
            sd_bus_flush(bus_->bus());
        }
    }
    sessionPath_.clear();
    buttonHeld_ = false;
}

bool MutterRemoteDesktopSink::ready(const char* what) {
    if (bus_ && !sessionPath_.empty()) {
        bus_->dispatch();
        if (!sessionClosed_ && bus_->connected()) {
            return true;
        }
        lose(sessionClosed_ ? "mutter closed it" : "the session bus went away", true);
    }
    const auto now = std::chrono::steady_clock::now();
    std::string reason;
    if (now - lastOpenAttempt_ >= kReopenInterval && startSession(reason)) {
        log::info("events: GNOME's remote desktop session is open again (%s)",
                  sessionPath_.c_str());
        reopenFailureTold_ = false;
        return true;
    }
    if (!reason.empty() && !reopenFailureTold_) {
        reopenFailureTold_ = true;
        log::info(
            "events: GNOME's remote desktop session cannot be opened again (%s); "
            "trying again every %lld s",
            reason.c_str(), static_cast<long long>(kReopenInterval.count()));
    }
    dropped_.add(1, std::string(what) + " while GNOME's remote desktop session is closed");
    return false;
}

void MutterRemoteDesktopSink::lose(const std::string& why, bool answering) {
    VNL_LOG_LIMITED(LOG_INFO,
                    "events: GNOME's remote desktop session %s ended (%s); opening a new one",
                    sessionPath_.c_str(), why.c_str());
    // A peer that stops answering is not waited for to stop, and not asked
    // for a new session before the interval: each question would hold the
    // caller for the whole deadline.
    stopSession(answering);
    if (answering) {
        // At once: a mutter that restarted is usually back.
        lastOpenAttempt_ = {};
    } else {
        lastOpenAttempt_ = std::chrono::steady_clock::now();
    }
}

bool MutterRemoteDesktopSink::notify(const char* member,
                                     const BusConnection::Arguments& arguments) {
    std::string error;
    if (bus_->call(kMutterName, sessionPath_.c_str(), kSessionInterface, member, kCallDeadline,
                   arguments, error)) {
        return true;
    }
    dropped_.add(1, std::string(member) + " failed: " + error);
    bus_->dispatch();
    const bool silent = error.starts_with(BusConnection::kNoAnswer);
    if (sessionClosed_ || !bus_->connected() || silent) {
        lose(error, !silent);
    }
    return false;
}

void MutterRemoteDesktopSink::keyDown(std::uint16_t keyCode, ModifierFlags modifiers) {
    sendKey(keyCode, modifiers, true);
}

void MutterRemoteDesktopSink::keyUp(std::uint16_t keyCode, ModifierFlags modifiers) {
    sendKey(keyCode, modifiers, false);
}

void MutterRemoteDesktopSink::mouseMove(Point point, ModifierFlags modifiers) {
    sendMouse(point, modifiers, ButtonChange::Stay);
}

void MutterRemoteDesktopSink::mouseDown(Point point, ModifierFlags modifiers) {
    sendMouse(point, modifiers, ButtonChange::Press);
}

void MutterRemoteDesktopSink::mouseDrag(Point point, ModifierFlags modifiers) {
    sendMouse(point, modifiers, ButtonChange::Stay);
}

void MutterRemoteDesktopSink::mouseUp(Point point, ModifierFlags modifiers) {
    sendMouse(point, modifiers, ButtonChange::Release);
}

void MutterRemoteDesktopSink::mouseDownHere(ModifierFlags modifiers) {
    sendMouse(std::nullopt, modifiers, ButtonChange::Press);
}

void MutterRemoteDesktopSink::mouseUpHere(ModifierFlags modifiers) {
    sendMouse(std::nullopt, modifiers, ButtonChange::Release);
}

void MutterRemoteDesktopSink::mouseMoveBy(double dx, double dy, ModifierFlags modifiers) {
    if (!ready("a mouse event")) {
        return;
    }
    hold_.around(modifiers, [&] {
        notify("NotifyPointerMotionRelative",
               [dx, dy](sd_bus_message* m) { return sd_bus_message_append(m, "dd", dx, dy); });
    });
}

void MutterRemoteDesktopSink::scroll(std::int32_t verticalPixels, std::int32_t horizontalPixels) {
    if (!ready("a scroll")) {
        return;
    }
    sendWheel(kVerticalAxis, verticalWheel_.add(verticalPixels));
    sendWheel(kHorizontalAxis, horizontalWheel_.add(horizontalPixels));
}

std::optional<Point> MutterRemoteDesktopSink::pointerPosition() {
    std::string error;
    const auto shell = extension(error);
    if (!shell) {
        return std::nullopt;
    }
    auto reply =
        bus_->call(shell->c_str(), shell_extension::kObjectPath, shell_extension::kInterface,
                   shell_extension::kPointer, kCallDeadline, nullptr, error);
    std::int32_t x = 0;
    std::int32_t y = 0;
    if (!reply || sd_bus_message_read(reply.get(), "ii", &x, &y) < 0) {
        return std::nullopt;
    }
    return Point{static_cast<double>(x), static_cast<double>(y)};
}

void MutterRemoteDesktopSink::sendKey(std::uint16_t keyCode, ModifierFlags modifiers, bool down) {
    if (!ready(down ? "a key-down" : "a key-up")) {
        return;
    }
    const std::uint32_t keysym = events::VirtualKeyTable::keysymFor(keyCode);
    if (keysym == kNoKeysym) {
        reportDroppedKey(keyCode);
        return;
    }
    if (down) {
        hold_.keyDown(keysym, keysym, modifiers);
    } else {
        hold_.keyUp(keysym, modifiers);
    }
}

void MutterRemoteDesktopSink::sendMouse(std::optional<Point> point, ModifierFlags modifiers,
                                        ButtonChange button) {
    if (!ready("a mouse event")) {
        return;
    }
    if (point && !moveTo(*point)) {
        return;
    }
    hold_.around(modifiers, [&] {
        if (button == ButtonChange::Press && !buttonHeld_) {
            buttonHeld_ = notify("NotifyPointerButton",
                                 [](sd_bus_message* m) {
                                     return sd_bus_message_append(m, "ib", BTN_LEFT, 1);
                                 }) &&
                          !sessionPath_.empty();
        } else if (button == ButtonChange::Release && buttonHeld_) {
            notify("NotifyPointerButton",
                   [](sd_bus_message* m) { return sd_bus_message_append(m, "ib", BTN_LEFT, 0); });
            buttonHeld_ = false;
        }
    });
}

std::optional<std::string> MutterRemoteDesktopSink::extension(std::string& why) {
    if (!bus_ || !bus_->connected()) {
        why = "the session bus went away";
        return std::nullopt;
    }
    if (!extension_) {
        extension_ = ShellExtensionOwner::follow(*bus_, why);
    }
    bus_->dispatch();
    if (extension_ && !extension_->believed()) {
        why = extension_->whyNot();
    }
    return extension_ ? extension_->believed() : std::nullopt;
}

bool MutterRemoteDesktopSink::moveTo(Point point) {
    std::string error;
    const std::int32_t x = toCoordinate(point.x);
    const std::int32_t y = toCoordinate(point.y);
    const auto shell = extension(error);
    if (shell &&
        bus_->call(
            shell->c_str(), shell_extension::kObjectPath, shell_extension::kInterface,
            shell_extension::kMovePointer, kCallDeadline,
            [x, y](sd_bus_message* m) { return sd_bus_message_append(m, "ii", x, y); }, error)) {
        noPointerTold_ = false;
        // The warp alone leaves the pointer's window as it was, and a press
        // would go there; a motion of nothing makes mutter look again.
        return notify("NotifyPointerMotionRelative",
                      [](sd_bus_message* m) { return sd_bus_message_append(m, "dd", 0.0, 0.0); });
    }
    if (!noPointerTold_) {
        noPointerTold_ = true;
        log::info(
            "events: mouse events at a point are dropped: GNOME's compositor moves the "
            "pointer to a point only through our GNOME Shell extension %s, which is not heard "
            "(%s). Install and enable it (scripts/run does both), then log out and in again",
            shell_extension::kUuid, error.c_str());
    }
    dropped_.add(1, "a mouse event at a point without the GNOME Shell extension");
    return false;
}

void MutterRemoteDesktopSink::sendWheel(std::uint32_t axis, int clicks) {
    if (clicks == 0) {
        return;
    }
    // Mutter counts steps down and right; stored amounts count up and left.
    const std::int32_t steps = -clicks;
    notify("NotifyPointerAxisDiscrete", [axis, steps](sd_bus_message* m) {
        return sd_bus_message_append(m, "ui", axis, steps);
    });
}

// Mutter finds the keycode of a keysym itself, so each key, modifiers too,
// goes as its keysym, and every modifier is there.
events::ModifierHold MutterRemoteDesktopSink::emptyHold() {
    return events::ModifierHold(
        [](std::uint32_t keysym) { return std::optional(keysym); },
        [this](std::uint32_t keysym, bool down) { this->keysym(keysym, down); });
}

void MutterRemoteDesktopSink::keysym(std::uint32_t keysym, bool down) {
    if (sessionPath_.empty()) {
        return;
    }
    notify("NotifyKeyboardKeysym", [keysym, down](sd_bus_message* m) {
        return sd_bus_message_append(m, "ub", keysym, down ? 1 : 0);
    });
}

// Mutter adds the session's virtual keyboard while the first key is on its
// way, and that key can be lost; a key that types nothing takes its place.
void MutterRemoteDesktopSink::primeKeyboard() {
    keysym(XK_Shift_L, true);
    keysym(XK_Shift_L, false);
}

void MutterRemoteDesktopSink::reportDroppedKey(std::uint16_t keyCode) {
    if (std::ranges::find(reportedKeyCodes_, keyCode) == reportedKeyCodes_.end()) {
        reportedKeyCodes_.push_back(keyCode);
        log::info(
            "events: key code 0x%02x has no key on this desktop; its key events are "
            "dropped",
            keyCode);
    }
}

}  // namespace vnl::gnome
