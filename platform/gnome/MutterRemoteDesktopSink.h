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
// extension a move, press or drag at a point is dropped, said once; the
// button where the pointer stands and moves by an offset need no extension.
// Scroll goes where the pointer is, as wheel clicks (WheelAccumulator).
//
// Every call has a deadline. A session that mutter closes (it restarted) or
// that stops answering is opened anew at the next event, at most once per
// kReopenInterval; events meanwhile are dropped and counted. The first key of
// a new session can be lost while mutter sets up its virtual keyboard, so
// each session first presses and releases a key that types nothing.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/events/EventSink.h"
#include "platform/events/ModifierHold.h"
#include "platform/events/WheelAccumulator.h"
#include "platform/gnome/BusConnection.h"
#include "platform/gnome/ShellExtensionOwner.h"
#include "platform/log/DropReport.h"

namespace vnl::gnome {

class MutterRemoteDesktopSink : public events::EventSink {
  public:
    // Long enough for a shell busy drawing on a loaded machine.
    static constexpr std::chrono::milliseconds kCallDeadline{2000};
    static constexpr std::chrono::seconds kReopenInterval{2};

    // busAddress: empty for the user's session bus. nullptr, with what will
    // not work, why and how to set it up in `reason`, when mutter grants no
    // session.
    static std::unique_ptr<MutterRemoteDesktopSink> open(std::string_view busAddress,
                                                         std::string& reason);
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
    // From our GNOME Shell extension; nothing without it.
    std::optional<events::Point> pointerPosition() override;
    // While a session is open.
    std::uint64_t undelivered() const override { return dropped_.total(); }
    bool delivers() const override { return !sessionPath_.empty(); }

  private:
    enum class ButtonChange { Stay, Press, Release };

    MutterRemoteDesktopSink(std::unique_ptr<BusConnection> bus, std::string busAddress);

    bool startSession(std::string& reason);
    void stopSession(bool waitForMutter);
    // The session is up, opened anew if it was lost; false drops the event.
    bool ready(const char* what);
    // answering: false when mutter stopped answering, rather than closed it.
    void lose(const std::string& why, bool answering);
    bool notify(const char* member, const BusConnection::Arguments& arguments);

    void sendKey(std::uint16_t keyCode, events::ModifierFlags modifiers, bool down);
    // Without a point the pointer stays where it is.
    void sendMouse(std::optional<events::Point> point, events::ModifierFlags modifiers,
                   ButtonChange button);
    bool moveTo(events::Point point);
    // GNOME Shell's connection that owns the extension's name; nothing, with
    // why, while none does.
    std::optional<std::string> extension(std::string& why);
    void sendWheel(std::uint32_t axis, int clicks);
    events::ModifierHold emptyHold();
    void keysym(std::uint32_t keysym, bool down);
    void primeKeyboard();
    void reportDroppedKey(std::uint16_t keyCode);

    std::unique_ptr<BusConnection> bus_;
    // Follows the extension's name on bus_, made at its first use.
    std::unique_ptr<ShellExtensionOwner> extension_;
    std::string busAddress_;
    std::string sessionPath_;
    BusSlot closedMatch_;
    bool sessionClosed_ = false;
    std::chrono::steady_clock::time_point lastOpenAttempt_{};
    bool reopenFailureTold_ = false;
    events::ModifierHold hold_ = emptyHold();
    bool buttonHeld_ = false;
    bool noPointerTold_ = false;
    events::WheelAccumulator verticalWheel_;
    events::WheelAccumulator horizontalWheel_;
    std::vector<std::uint16_t> reportedKeyCodes_;
    log::DropReport dropped_;
};

}  // namespace vnl::gnome
