#pragma once
// The events layer on GNOME's Wayland session: a session of mutter's
// org.gnome.Mutter.RemoteDesktop interface on the session bus, the way into
// the compositor that GNOME's own tools use. Its events reach native Wayland
// windows and XWayland windows alike.
//
// Keys go as keysyms from VirtualKeyTable: mutter finds the keycode in the
// keymap it already has, so a stored key sequence types what it types on X11.
// Modifier keys go down and up as ModifierHold decides, as on X, sent as
// keysyms like every other key.
// Destroying the sink, or losing the session, leaves no key down: mutter
// releases what a closed session held, and the sink forgets it.
//
// Mutter moves the pointer only relatively unless a screen cast runs beside
// the session, which needs PipeWire and, for a portal, the user's consent.
// Moving by the difference to where the shell says the pointer is races the
// compositor's input thread (the answer may predate the last move), so our
// GNOME Shell extension places the pointer itself: its move runs on that
// thread before the button events sent after it, and it is believed only
// when GNOME Shell itself owns its name (ShellExtensionOwner). Without the
// extension a move, press or drag at a point is dropped and said; a release still lets
// the button go where the pointer is. The button where the pointer stands
// and moves by an offset need no extension. Scroll goes where the pointer
// is, as wheel clicks (WheelAccumulator).
//
// An events peer (events::EventPeer): nothing waits for mutter. Every call
// goes without waiting (at most kMaxCallsInFlight unanswered), and the peer
// is Busy while a session opens, while that many are unanswered, and while a
// move waits for the extension, whose answer the events after it must
// follow. A session that mutter closes, a call it answers with an error
// (the session or its object is gone) or not within the deadline, and
// mutter's name changing hands (the shell restarted) lose the peer: the
// holder opens a new one with back-off. The calls then still unanswered are
// counted as not known to have arrived. An extension that does not answer
// is asked again only after a wait (AnswerBackoff), its mouse events at a
// point dropped meanwhile, so a silent one costs one deadline per wait.
//
// GNOME shows "Stop Screen Sharing" in its top bar while a RemoteDesktop
// session is open. So the session closes once nothing was sent for the idle
// interval (and nothing is held down), and the next event opens a new one.
// The first key of a new session can be lost while mutter sets up its
// virtual keyboard, so each session first presses and releases a key that
// types nothing.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/events/EventPeer.h"
#include "platform/events/ModifierHold.h"
#include "platform/events/WheelAccumulator.h"
#include "platform/gnome/BusConnection.h"
#include "platform/gnome/BusWatch.h"
#include "platform/gnome/ShellExtensionOwner.h"
#include "platform/log/DropReport.h"
#include "platform/runloop/AnswerBackoff.h"
#include "platform/runloop/FdWatcher.h"
#include "platform/runloop/Scheduler.h"
#include "platform/runloop/Timer.h"

namespace vnl::gnome {

class MutterRemoteDesktopSink : public events::EventPeer {
  public:
    struct Timing {
        // Long enough for a shell busy drawing on a loaded machine.
        std::chrono::milliseconds callDeadline;
        // Without an event for this long the session closes.
        std::chrono::milliseconds idleClose;
    };
    static constexpr Timing kTiming{std::chrono::milliseconds(2000),
                                    std::chrono::milliseconds(30'000)};
    static constexpr std::size_t kMaxCallsInFlight = 64;

    // busAddress: empty for the user's session bus. nullptr, with what will
    // not work, why and how to set it up in `reason`, when mutter's remote
    // desktop interface is not on the bus. The session opens on the loop.
    static std::unique_ptr<MutterRemoteDesktopSink> open(std::string_view busAddress,
                                                         runloop::FdWatcher& loop,
                                                         runloop::Scheduler& scheduler,
                                                         std::string& reason,
                                                         Timing timing = kTiming);
    ~MutterRemoteDesktopSink() override;
    MutterRemoteDesktopSink(const MutterRemoteDesktopSink&) = delete;
    MutterRemoteDesktopSink& operator=(const MutterRemoteDesktopSink&) = delete;

    void keyDown(std::uint16_t keyCode, events::ModifierFlags modifiers) override;
    void keyUp(std::uint16_t keyCode, events::ModifierFlags modifiers) override;
    void mouseMove(events::Point point, events::ModifierFlags modifiers) override;
    void mouseDown(events::Point point, events::ModifierFlags modifiers) override;
    void mouseDrag(events::Point point, events::ModifierFlags modifiers) override;
    void mouseUp(events::Point point, events::ModifierFlags modifiers) override;
    void mouseDownHere(events::ModifierFlags modifiers) override;
    void mouseUpHere(events::ModifierFlags modifiers) override;
    void mouseMoveBy(double dx, double dy, events::ModifierFlags modifiers) override;
    void scroll(std::int32_t verticalPixels, std::int32_t horizontalPixels) override;
    // From our GNOME Shell extension; nothing without it, or while it is
    // given time after a silence.
    std::optional<events::Point> pointerPosition() override;
    bool delivers() const override { return !lost(); }
    // Events dropped, and those mutter refused.
    std::uint64_t undelivered() const override { return dropped_.total(); }

    State state() override;
    bool lost() const override { return phase_ == Phase::Lost; }
    std::string whyLost() const override { return whyLost_; }
    void setStateHandler(std::function<void()> handler) override { handler_ = std::move(handler); }

  private:
    enum class Phase { Closed, Opening, Open, Lost };
    enum class ButtonChange { Stay, Press, Release };

    MutterRemoteDesktopSink(std::unique_ptr<BusConnection> bus, runloop::Scheduler& scheduler,
                            Timing timing);

    bool findMutter(std::string& reason);
    void startSession();
    void sessionCreated(sd_bus_message* reply, const std::string& error);
    void sessionStarted(const std::string& error);
    void closeSession();
    void closeIfIdle();
    void lose(const std::string& why);
    void tell();
    void afterProcessing();
    // Sends a call of the session; its error loses the session.
    void notify(const char* member, const BusConnection::Arguments& arguments);

    void sendKey(std::uint16_t keyCode, events::ModifierFlags modifiers, bool down);
    // Without a point the pointer stays where it is.
    void sendMouse(std::optional<events::Point> point, events::ModifierFlags modifiers,
                   ButtonChange button);
    void moved(const BusConnection::CallError& error, events::ModifierFlags modifiers,
               ButtonChange button, bool asked);
    void changeButton(events::ModifierFlags modifiers, ButtonChange button);
    void extensionSilent(const BusConnection::CallError& error);
    // GNOME Shell's connection that owns the extension's name; nothing, with
    // why, while none does.
    std::optional<std::string> believedExtension(std::string& why);
    void extensionNotHeard(const std::string& why);
    void sendWheel(std::uint32_t axis, int clicks);
    events::ModifierHold emptyHold();
    void keysym(std::uint32_t keysym, bool down);
    void primeKeyboard();
    void reportDroppedKey(std::uint16_t keyCode);

    static int onSessionClosed(sd_bus_message* message, void* userdata, sd_bus_error*);
    static int onOwnerChanged(sd_bus_message* message, void* userdata, sd_bus_error*);

    std::unique_ptr<BusConnection> bus_;
    runloop::Scheduler& scheduler_;
    const Timing timing_;
    std::unique_ptr<BusWatch> watch_;
    // Mutter's unique name on the bus: the one peer whose notices count.
    std::string mutter_;
    BusSlot ownerMatch_;
    BusSlot closedMatch_;
    Phase phase_ = Phase::Closed;
    std::string sessionPath_;
    // Replies to the calls of a session that closed since are not its.
    std::uint64_t session_ = 0;
    std::string whyLost_;
    std::function<void()> handler_;
    std::size_t callsInFlight_ = 0;
    bool awaitingMove_ = false;
    bool toldBusy_ = false;
    std::chrono::steady_clock::time_point lastEvent_{};
    runloop::Timer idle_;
    runloop::AnswerBackoff extension_;
    // Follows the extension's name on bus_, made at its first use.
    std::unique_ptr<ShellExtensionOwner> shell_;
    bool notHeardTold_ = false;
    events::ModifierHold hold_ = emptyHold();
    bool buttonHeld_ = false;
    events::WheelAccumulator verticalWheel_;
    events::WheelAccumulator horizontalWheel_;
    std::vector<std::uint16_t> reportedKeyCodes_;
    log::DropReport dropped_;
    // Calls still unanswered when their session was given up: mutter may or
    // may not have run them.
    log::DropReport unanswered_;
};

}  // namespace vnl::gnome
