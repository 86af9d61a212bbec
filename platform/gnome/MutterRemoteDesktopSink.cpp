#include "platform/gnome/MutterRemoteDesktopSink.h"

#include <X11/keysym.h>
#include <linux/input-event-codes.h>
#include <syslog.h>

#include <algorithm>
#include <cmath>
#include <cstring>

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
constexpr const char* kBusDriver = "org.freedesktop.DBus";
constexpr const char* kBusDriverPath = "/org/freedesktop/DBus";
constexpr const char* kMutterOwnerRule =
    "type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',"
    "interface='org.freedesktop.DBus',member='NameOwnerChanged',"
    "arg0='org.gnome.Mutter.RemoteDesktop'";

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

long long wholeSeconds(std::chrono::steady_clock::duration duration) {
    return std::chrono::duration_cast<std::chrono::seconds>(duration).count();
}

void ignoreReply(sd_bus_message*, const BusConnection::CallError&) {}

}  // namespace

std::unique_ptr<MutterRemoteDesktopSink> MutterRemoteDesktopSink::open(
    std::string_view busAddress, runloop::FdWatcher& loop, runloop::Scheduler& scheduler,
    std::string& reason, Timing timing) {
    std::string why;
    auto bus = BusConnection::open(busAddress, why);
    if (bus) {
        std::unique_ptr<MutterRemoteDesktopSink> sink(
            new MutterRemoteDesktopSink(std::move(bus), scheduler, timing));
        if (sink->findMutter(why)) {
            sink->watch_ = std::make_unique<BusWatch>(
                *sink->bus_, loop, scheduler, [raw = sink.get()] { raw->afterProcessing(); });
            sink->startSession();
            log::info(
                "events: keys and mouse go through mutter's remote desktop interface on "
                "the session bus");
            return sink;
        }
    }
    reason =
        "keys and mouse events cannot reach the windows of this GNOME session: mutter's "
        "remote desktop interface (org.gnome.Mutter.RemoteDesktop on the session bus) is not "
        "there (" +
        why +
        "). It is part of GNOME on Wayland; start the suite inside the user's GNOME session, "
        "where the session bus is that of the desktop";
    return nullptr;
}

MutterRemoteDesktopSink::MutterRemoteDesktopSink(std::unique_ptr<BusConnection> bus,
                                                 runloop::Scheduler& scheduler, Timing timing)
    : bus_(std::move(bus)),
      scheduler_(scheduler),
      timing_(timing),
      dropped_(LOG_INFO, "events on GNOME", "event(s)"),
      unanswered_(LOG_INFO, "events on GNOME", "call(s) to mutter", log::DropReport::Timing{},
                  {"not known to have arrived", "unanswered calls"}) {}

// Mutter releases whatever a stopped session holds; nothing waits for it.
MutterRemoteDesktopSink::~MutterRemoteDesktopSink() {
    idle_.cancel();
    watch_.reset();
    closedMatch_.reset();
    if (phase_ != Phase::Lost && !sessionPath_.empty() && bus_->connected()) {
        std::string ignored;
        bus_->callAsync(kMutterName, sessionPath_.c_str(), kSessionInterface, "Stop",
                        timing_.callDeadline, nullptr, ignoreReply, ignored);
    }
}

// The owner of mutter's name now, and a match for when it changes hands: the
// shell restarted, and the session with it.
bool MutterRemoteDesktopSink::findMutter(std::string& reason) {
    sd_bus_slot* slot = nullptr;
    int r = sd_bus_add_match(bus_->bus(), &slot, kMutterOwnerRule,
                             &MutterRemoteDesktopSink::onOwnerChanged, this);
    if (r < 0) {
        reason =
            std::string("the session bus refused to pass its signals (") + std::strerror(-r) + ")";
        return false;
    }
    ownerMatch_.reset(slot);
    auto reply = bus_->call(
        kBusDriver, kBusDriverPath, kBusDriver, "GetNameOwner", timing_.callDeadline,
        [](sd_bus_message* m) { return sd_bus_message_append(m, "s", kMutterName); }, reason);
    const char* owner = nullptr;
    if (!reply || sd_bus_message_read(reply.get(), "s", &owner) < 0) {
        return false;
    }
    mutter_ = owner;
    return true;
}

events::EventPeer::State MutterRemoteDesktopSink::state() {
    if (phase_ == Phase::Closed) {
        startSession();
    }
    if (phase_ == Phase::Lost) {
        return State::Lost;
    }
    if (phase_ != Phase::Open || awaitingMove_ || callsInFlight_ >= kMaxCallsInFlight) {
        toldBusy_ = true;
        return State::Busy;
    }
    return State::Ready;
}

void MutterRemoteDesktopSink::startSession() {
    phase_ = Phase::Opening;
    const std::uint64_t session = ++session_;
    std::string error;
    if (!bus_->callAsync(
            kMutterName, kMutterPath, kMutterInterface, "CreateSession", timing_.callDeadline,
            nullptr,
            [this, session](sd_bus_message* reply, const BusConnection::CallError& failed) {
                if (session == session_ && phase_ == Phase::Opening) {
                    sessionCreated(reply, failed.text);
                }
            },
            error)) {
        lose("CreateSession could not be sent: " + error);
        return;
    }
    watch_->sent();
}

void MutterRemoteDesktopSink::sessionCreated(sd_bus_message* reply, const std::string& error) {
    const char* path = nullptr;
    if (reply == nullptr || sd_bus_message_read(reply, "o", &path) < 0) {
        lose("mutter gave no remote desktop session (CreateSession: " +
             (reply == nullptr ? error : std::string("an answer without a session")) + ")");
        return;
    }
    sessionPath_ = path;
    // A new session starts with nothing down: mutter released what the last
    // one held.
    hold_ = emptyHold();
    buttonHeld_ = false;
    // Only mutter may say it closed.
    sd_bus_slot* slot = nullptr;
    if (sd_bus_match_signal_async(bus_->bus(), &slot, mutter_.c_str(), sessionPath_.c_str(),
                                  kSessionInterface, "Closed",
                                  &MutterRemoteDesktopSink::onSessionClosed, nullptr, this) < 0) {
        slot = nullptr;
    }
    closedMatch_.reset(slot);
    const std::uint64_t session = session_;
    std::string sendError;
    if (!bus_->callAsync(
            kMutterName, sessionPath_.c_str(), kSessionInterface, "Start", timing_.callDeadline,
            nullptr,
            [this, session](sd_bus_message*, const BusConnection::CallError& failed) {
                if (session == session_ && phase_ == Phase::Opening) {
                    sessionStarted(failed.text);
                }
            },
            sendError)) {
        lose("Start could not be sent: " + sendError);
        return;
    }
    watch_->sent();
}

void MutterRemoteDesktopSink::sessionStarted(const std::string& error) {
    if (!error.empty()) {
        lose("mutter did not start the remote desktop session " + sessionPath_ + " (" + error +
             ")");
        return;
    }
    phase_ = Phase::Open;
    log::debug("events: GNOME's remote desktop session %s is open", sessionPath_.c_str());
    primeKeyboard();
    lastEvent_ = std::chrono::steady_clock::now();
    idle_ = scheduler_.startOneShot(timing_.idleClose, [this] { closeIfIdle(); });
    tell();
}

// Nothing is down and nothing is on its way: the session goes, and GNOME's
// screen-sharing indicator with it, until the next event.
void MutterRemoteDesktopSink::closeIfIdle() {
    const auto quiet = std::chrono::steady_clock::now() - lastEvent_;
    const bool busy = !hold_.holdsNothing() || buttonHeld_ || callsInFlight_ > 0 || awaitingMove_;
    if (phase_ != Phase::Open) {
        return;
    }
    if (busy || quiet < timing_.idleClose) {
        const auto left = busy ? timing_.idleClose : timing_.idleClose - quiet;
        idle_ = scheduler_.startOneShot(left, [this] { closeIfIdle(); });
        return;
    }
    log::debug(
        "events: no event for %lld s: GNOME's remote desktop session %s closes until the "
        "next one",
        wholeSeconds(quiet), sessionPath_.c_str());
    closeSession();
}

void MutterRemoteDesktopSink::closeSession() {
    idle_.cancel();
    closedMatch_.reset();
    if (!sessionPath_.empty() && bus_->connected()) {
        std::string ignored;
        bus_->callAsync(kMutterName, sessionPath_.c_str(), kSessionInterface, "Stop",
                        timing_.callDeadline, nullptr, ignoreReply, ignored);
        watch_->sent();
    }
    sessionPath_.clear();
    ++session_;
    awaitingMove_ = false;
    phase_ = Phase::Closed;
}

// A session given up on still holds its keys in mutter: a Stop that mutter
// runs when it catches up releases them, and nothing waits for it.
void MutterRemoteDesktopSink::lose(const std::string& why) {
    if (phase_ == Phase::Lost) {
        return;
    }
    unanswered_.add(callsInFlight_, why);
    if (awaitingMove_) {
        dropped_.add(1, "a mouse event whose move was under way when the session was lost");
    }
    closeSession();
    phase_ = Phase::Lost;
    whyLost_ = why;
    tell();
}

void MutterRemoteDesktopSink::tell() {
    toldBusy_ = false;
    if (handler_) {
        handler_();
    }
}

void MutterRemoteDesktopSink::afterProcessing() {
    if (!bus_->connected()) {
        lose("the session bus went away");
    }
}

void MutterRemoteDesktopSink::notify(const char* member,
                                     const BusConnection::Arguments& arguments) {
    const std::uint64_t session = session_;
    std::string error;
    ++callsInFlight_;
    if (!bus_->callAsync(
            kMutterName, sessionPath_.c_str(), kSessionInterface, member, timing_.callDeadline,
            arguments,
            [this, session, member](sd_bus_message*, const BusConnection::CallError& failed) {
                --callsInFlight_;
                if (session != session_) {
                    return;
                }
                if (!failed.text.empty()) {
                    const std::string why = "GNOME's remote desktop session " + sessionPath_ +
                                            " is gone (" + member + ": " + failed.text + ")";
                    // An error mutter gave means the event was not run; one
                    // it did not answer in time is counted with the others
                    // still unanswered.
                    if (failed.name != SD_BUS_ERROR_NO_REPLY) {
                        dropped_.add(1, why);
                    } else {
                        unanswered_.add(1, why);
                    }
                    lose(why);
                } else if (toldBusy_ && callsInFlight_ < kMaxCallsInFlight && !awaitingMove_) {
                    tell();
                }
            },
            error)) {
        --callsInFlight_;
        lose(std::string(member) + " could not be sent: " + error);
        return;
    }
    watch_->sent();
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
    if (phase_ != Phase::Open) {
        dropped_.add(1, "a mouse event while no remote desktop session is open");
        return;
    }
    lastEvent_ = std::chrono::steady_clock::now();
    hold_.around(modifiers, [&] {
        notify("NotifyPointerMotionRelative",
               [dx, dy](sd_bus_message* m) { return sd_bus_message_append(m, "dd", dx, dy); });
    });
}

void MutterRemoteDesktopSink::scroll(std::int32_t verticalPixels, std::int32_t horizontalPixels) {
    if (phase_ != Phase::Open) {
        dropped_.add(1, "a scroll while no remote desktop session is open");
        return;
    }
    lastEvent_ = std::chrono::steady_clock::now();
    sendWheel(kVerticalAxis, verticalWheel_.add(verticalPixels));
    sendWheel(kHorizontalAxis, horizontalWheel_.add(horizontalPixels));
}

// A question that waits: asked only while the extension answers, and what
// the wait took off the connection is dispatched soon after.
std::optional<Point> MutterRemoteDesktopSink::pointerPosition() {
    const auto now = std::chrono::steady_clock::now();
    if (phase_ == Phase::Lost || !bus_->connected() || !extension_.mayAsk(now)) {
        return std::nullopt;
    }
    std::string error;
    const auto shell = believedExtension(error);
    if (!shell) {
        return std::nullopt;
    }
    auto reply = bus_->call(shell->c_str(), shell_extension::kObjectPath,
                            shell_extension::kInterface, shell_extension::kPointer,
                            timing_.callDeadline, nullptr, error);
    watch_->sent();
    std::int32_t x = 0;
    std::int32_t y = 0;
    if (!reply || sd_bus_message_read(reply.get(), "ii", &x, &y) < 0) {
        extensionSilent({{}, reply ? "its answer to Pointer was not a point" : error});
        return std::nullopt;
    }
    extension_.answered();
    return Point{static_cast<double>(x), static_cast<double>(y)};
}

void MutterRemoteDesktopSink::sendKey(std::uint16_t keyCode, ModifierFlags modifiers, bool down) {
    if (phase_ != Phase::Open) {
        dropped_.add(1, "a key while no remote desktop session is open");
        return;
    }
    lastEvent_ = std::chrono::steady_clock::now();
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

// The move goes first, through the extension; what the event does at the
// point follows its answer. Without a point the button goes where the
// pointer stands, with no extension needed.
void MutterRemoteDesktopSink::sendMouse(std::optional<Point> point, ModifierFlags modifiers,
                                        ButtonChange button) {
    if (phase_ != Phase::Open) {
        dropped_.add(1, "a mouse event while no remote desktop session is open");
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    lastEvent_ = now;
    if (!point) {
        changeButton(modifiers, button);
        return;
    }
    if (!extension_.mayAsk(now)) {
        moved({{}, {}}, modifiers, button, false);
        return;
    }
    std::string error;
    const auto shell = believedExtension(error);
    if (!shell) {
        extensionNotHeard(error);
        moved({{}, {}}, modifiers, button, false);
        return;
    }
    const std::int32_t x = toCoordinate(point->x);
    const std::int32_t y = toCoordinate(point->y);
    const std::uint64_t session = session_;
    awaitingMove_ = true;
    if (!bus_->callAsync(
            shell->c_str(), shell_extension::kObjectPath, shell_extension::kInterface,
            shell_extension::kMovePointer, timing_.callDeadline,
            [x, y](sd_bus_message* m) { return sd_bus_message_append(m, "ii", x, y); },
            [this, session, modifiers, button](sd_bus_message*,
                                               const BusConnection::CallError& failed) {
                if (session == session_) {
                    awaitingMove_ = false;
                    moved(failed, modifiers, button, true);
                    tell();
                }
            },
            error)) {
        awaitingMove_ = false;
        moved({{}, error}, modifiers, button, true);
        return;
    }
    watch_->sent();
}

// asked: whether the extension was asked (else it is given time after a
// silence). Without a move, only a release goes, where the pointer is, so
// that the button never stays down.
void MutterRemoteDesktopSink::moved(const BusConnection::CallError& error, ModifierFlags modifiers,
                                    ButtonChange button, bool asked) {
    const bool didMove = asked && error.text.empty();
    if (asked && !didMove) {
        extensionSilent(error);
    }
    if (didMove) {
        notHeardTold_ = false;
        if (extension_.answered()) {
            log::info(
                "events: our GNOME Shell extension %s answers again: mouse events at a "
                "point reach the desktop",
                shell_extension::kUuid);
        }
        // The warp alone leaves the pointer's window as it was, and a press
        // would go there; a motion of nothing makes mutter look again.
        notify("NotifyPointerMotionRelative",
               [](sd_bus_message* m) { return sd_bus_message_append(m, "dd", 0.0, 0.0); });
    } else if (!(button == ButtonChange::Release && buttonHeld_)) {
        dropped_.add(1,
                     "a mouse event at a point without an answer from the GNOME Shell "
                     "extension");
        return;
    }
    changeButton(modifiers, button);
}

void MutterRemoteDesktopSink::changeButton(ModifierFlags modifiers, ButtonChange button) {
    hold_.around(modifiers, [&] {
        if (button == ButtonChange::Press && !buttonHeld_) {
            notify("NotifyPointerButton",
                   [](sd_bus_message* m) { return sd_bus_message_append(m, "ib", BTN_LEFT, 1); });
            buttonHeld_ = true;
        } else if (button == ButtonChange::Release && buttonHeld_) {
            notify("NotifyPointerButton",
                   [](sd_bus_message* m) { return sd_bus_message_append(m, "ib", BTN_LEFT, 0); });
            buttonHeld_ = false;
        }
    });
}

// Said once per silence, as it is: no program holds the extension's name
// (not installed, not enabled, or the shell has not loaded it), or the one
// that holds it does not answer, or it answered with an error.
void MutterRemoteDesktopSink::extensionSilent(const BusConnection::CallError& error) {
    const bool first = !extension_.silent();
    const auto wait = extension_.unanswered(std::chrono::steady_clock::now());
    if (!first) {
        return;
    }
    if (BusConnection::noOwner(error)) {
        log::info(
            "events: mouse events at a point are dropped: GNOME's compositor moves the "
            "pointer to a point only through our GNOME Shell extension %s, which is not "
            "running (no program holds %s on the session bus). Install and enable it "
            "(scripts/run does both), then log out and in again",
            shell_extension::kUuid, shell_extension::kBusName);
        return;
    }
    log::info(
        "events: mouse events at a point are dropped for now: our GNOME Shell extension "
        "%s did not move the pointer (%s); it is asked again in %lld s, then at growing "
        "intervals up to %lld s",
        shell_extension::kUuid, error.text.c_str(), wholeSeconds(wait),
        wholeSeconds(runloop::Backoff::kLongest));
}

std::optional<std::string> MutterRemoteDesktopSink::believedExtension(std::string& why) {
    if (!shell_) {
        shell_ = ShellExtensionOwner::follow(*bus_, why);
        if (!shell_) {
            return std::nullopt;
        }
    }
    if (!shell_->believed()) {
        why = shell_->whyNot();
    }
    return shell_->believed();
}

// Said once until a move goes through again; the name is followed, so the
// extension is asked again as soon as GNOME Shell holds it.
void MutterRemoteDesktopSink::extensionNotHeard(const std::string& why) {
    if (notHeardTold_) {
        return;
    }
    notHeardTold_ = true;
    log::info(
        "events: mouse events at a point are dropped: GNOME's compositor moves the "
        "pointer to a point only through our GNOME Shell extension %s, which is not heard "
        "(%s). Install and enable it (scripts/run does both), then log out and in again",
        shell_extension::kUuid, why.c_str());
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
    if (phase_ != Phase::Open) {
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

int MutterRemoteDesktopSink::onSessionClosed(sd_bus_message*, void* userdata, sd_bus_error*) {
    auto* self = static_cast<MutterRemoteDesktopSink*>(userdata);
    self->lose("mutter closed GNOME's remote desktop session " + self->sessionPath_);
    return 0;
}

int MutterRemoteDesktopSink::onOwnerChanged(sd_bus_message* message, void* userdata,
                                            sd_bus_error*) {
    const char* name = nullptr;
    const char* oldOwner = nullptr;
    const char* newOwner = nullptr;
    const char* sender = sd_bus_message_get_sender(message);
    if (sender == nullptr || std::string_view(sender) != kBusDriver ||
        sd_bus_message_read(message, "sss", &name, &oldOwner, &newOwner) < 0) {
        return 0;
    }
    auto* self = static_cast<MutterRemoteDesktopSink*>(userdata);
    if (self->mutter_ != newOwner) {
        self->lose(*newOwner == '\0'
                       ? "GNOME Shell, which serves mutter's remote desktop interface, went away"
                       : "mutter's remote desktop interface changed hands (GNOME Shell "
                         "restarted)");
    }
    return 0;
}

}  // namespace vnl::gnome
