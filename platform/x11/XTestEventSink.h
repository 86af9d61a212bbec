#pragma once
// The events layer on an X display through the XTEST extension.
//
// XTEST events carry no modifier state of their own, so the sink presses
// modifier keys as ModifierHold decides: a held Shift+A reaches X as Shift
// down, A down, A up, Shift up, and mouse events press their missing
// modifiers only around themselves. Destroying the sink releases every key,
// modifier and button it still holds.
//
// While a key holds its modifiers, other keys pressed meanwhile go out with
// them too, as on a keyboard whose Shift is held.
//
// A held key does not autorepeat: the server's autorepeat is turned off for
// its keycode while it is down, as a key held by the surface means one press
// (XAutoRepeat remembers the settings, so this asks the server nothing).
//
// Points are root-window coordinates of the display's default screen; a move
// by an offset reads where the pointer is and moves there absolutely, as
// the server's pointer acceleration would stretch a relative one. Scroll
// amounts become wheel clicks (buttons 4 and 5 up and down, 6 and 7 left and
// right) at WheelAccumulator's pixels per click.
//
// Events are sent without waiting for the server: one connection keeps them
// in order. An X error drops its one request and is logged by the connection,
// never ending the process. Without a display, or when the display has no
// XTEST extension or goes away, the reason is logged once and events are
// dropped.

#include <cstdint>
#include <memory>
#include <set>
#include <string_view>
#include <vector>

#include "platform/events/EventSink.h"
#include "platform/events/ModifierHold.h"
#include "platform/events/WheelAccumulator.h"

namespace vnl::x11 {

class XAutoRepeat;
class XDisplayConnection;
class XKeyboardMap;

class XTestEventSink : public events::EventSink {
  public:
    // An empty name means $DISPLAY. withoutDisplay: what the log says is lost
    // without a display (default: the events).
    explicit XTestEventSink(std::string_view displayName = {},
                            std::string_view withoutDisplay = {});
    ~XTestEventSink() override;
    XTestEventSink(const XTestEventSink&) = delete;
    XTestEventSink& operator=(const XTestEventSink&) = delete;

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
    std::optional<events::Point> pointerPosition() override;
    bool delivers() const override;
    // On XWayland: the key presses, clicks and wheel turns sent while no X
    // window was active (a native Wayland window in front), which reach no
    // application there.
    std::uint64_t undelivered() const override { return outOfSight_; }

    // Waits until the X server has handled every event sent so far (a round
    // trip). Nothing here needs it; a client watching the display on another
    // connection, which the server serves in no fixed order, does.
    void sync();

  private:
    enum class ButtonChange { Stay, Press, Release };

    bool ready();
    void sendKey(std::uint16_t keyCode, events::ModifierFlags modifiers, bool down);
    // Writes the requests made so far, without waiting and without reading.
    void send();
    void pressKey(std::uint16_t keyCode, std::uint32_t keysym, events::ModifierFlags modifiers);
    void releaseKey(std::uint32_t keysym, events::ModifierFlags modifiers);
    // Without a point the pointer stays where it is.
    void sendMouse(std::optional<events::Point> point, events::ModifierFlags modifiers,
                   ButtonChange button);
    void sendWheel(int clicks, unsigned int positiveButton, unsigned int negativeButton);
    void fakeKey(std::uint32_t keycode, bool down);
    void restoreRepeat(std::uint32_t keycode);
    void reportDropped(std::uint16_t keyCode, const char* reason);
    void countIfNoXWindowIsActive();
    void releaseEverything();

    std::unique_ptr<XDisplayConnection> connection_;
    std::unique_ptr<XKeyboardMap> keymap_;
    std::unique_ptr<XAutoRepeat> autoRepeat_;
    events::ModifierHold hold_;
    // Held keys' keycodes whose autorepeat was turned off here.
    std::vector<std::uint32_t> repeatSuppressed_;
    bool buttonHeld_ = false;
    events::WheelAccumulator verticalWheel_;
    events::WheelAccumulator horizontalWheel_;
    std::set<std::uint16_t> reportedKeyCodes_;
    // _NET_ACTIVE_WINDOW, on XWayland only; 0 elsewhere.
    unsigned long activeWindowAtom_ = 0;
    std::uint64_t outOfSight_ = 0;
};

}  // namespace vnl::x11
