#pragma once
// Synthetic keyboard, mouse and scroll events for the frontmost application.
//
// Key codes keep the numbering that stored keysets use (the desktop's virtual
// key codes: 0x00 is A, 0x24 Return, 0x7A F1, ...), so a keyset written on one
// system plays the same keys here. Modifier flags use the key-event flag word
// that keysets store for keystrokes.
//
// A backend holds the modifier keys named in an event's flags only while it
// sends that event; modifier keys sent as keys of their own (key code 0x37 for
// command, ...) stay down until their key-up, as a caller that holds a modifier
// across a drag expects. No operation reports failure: an event that cannot be
// delivered is dropped and the caller carries on.
//
// One thread at a time.

#include <cstdint>
#include <optional>

#include "platform/events/Point.h"

namespace vnl::events {

using ModifierFlags = std::uint32_t;

inline constexpr ModifierFlags kShiftFlag = 0x20000;
inline constexpr ModifierFlags kControlFlag = 0x40000;
inline constexpr ModifierFlags kOptionFlag = 0x80000;
inline constexpr ModifierFlags kCommandFlag = 0x100000;
// Every other bit is ignored.
inline constexpr ModifierFlags kModifierFlagsMask =
    kShiftFlag | kControlFlag | kOptionFlag | kCommandFlag;

class EventSink {
  public:
    virtual ~EventSink() = default;

    virtual void keyDown(std::uint16_t keyCode, ModifierFlags modifiers) = 0;
    virtual void keyUp(std::uint16_t keyCode, ModifierFlags modifiers) = 0;

    // The left button. A press, drag or release first moves the pointer to the
    // point.
    virtual void mouseMove(Point point, ModifierFlags modifiers) = 0;
    virtual void mouseDown(Point point, ModifierFlags modifiers) = 0;
    virtual void mouseDrag(Point point, ModifierFlags modifiers) = 0;
    virtual void mouseUp(Point point, ModifierFlags modifiers) = 0;

    // At the pointer, wherever it stands: the left button pressed and let go
    // there, and moves by an offset from there (a drag while the button is
    // held). A gesture that starts at the pointer needs no position, which
    // no Wayland compositor tells a client. A backend that cannot says so
    // once and does nothing.
    virtual void mouseDownHere(ModifierFlags modifiers) = 0;
    virtual void mouseUpHere(ModifierFlags modifiers) = 0;
    virtual void mouseMoveBy(double dx, double dy, ModifierFlags modifiers) = 0;

    // Signed pixel amounts: positive scrolls up (vertical) or left (horizontal),
    // as the wheel amounts of stored actions mean.
    virtual void scroll(std::int32_t verticalPixels, std::int32_t horizontalPixels) = 0;

    // Where the pointer is now; nothing when that cannot be known.
    virtual std::optional<Point> pointerPosition() = 0;

    // False while the events reach nothing at all (no display, a connection
    // that failed): what posts them can then say so instead of claiming
    // they were sent.
    virtual bool delivers() const { return true; }
    // Events so far that reached no application: dropped, or sent where no
    // window takes them (XWayland while a native window is in front). What
    // posts them tells an action that acted from one that reached nothing.
    virtual std::uint64_t undelivered() const { return 0; }
};

}  // namespace vnl::events
