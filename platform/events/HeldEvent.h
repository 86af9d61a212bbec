#pragma once
// One synthetic event kept to be sent later, as a call on an EventSink.

#include <cstdint>

#include "platform/events/EventSink.h"

namespace vnl::events {

struct HeldEvent {
    enum class Kind {
        KeyDown,
        KeyUp,
        MouseMove,
        MouseDown,
        MouseDrag,
        MouseUp,
        MouseDownHere,
        MouseUpHere,
        MouseMoveBy,
        Scroll
    };

    Kind kind = Kind::KeyDown;
    std::uint16_t keyCode = 0;
    ModifierFlags modifiers = 0;
    // MouseMoveBy's offset; the other mouse events' place.
    Point point{};
    std::int32_t verticalPixels = 0;
    std::int32_t horizontalPixels = 0;

    // Lets go of something a press put down (a key, the button).
    bool releases() const {
        return kind == Kind::KeyUp || kind == Kind::MouseUp || kind == Kind::MouseUpHere;
    }
    // Puts something down that a release lets go of.
    bool presses() const {
        return kind == Kind::KeyDown || kind == Kind::MouseDown || kind == Kind::MouseDownHere;
    }
    // The left button, pressed or let go, at a point or at the pointer.
    bool isButton() const {
        return kind == Kind::MouseDown || kind == Kind::MouseUp || kind == Kind::MouseDownHere ||
               kind == Kind::MouseUpHere;
    }
    void sendTo(EventSink& sink) const;
};

}  // namespace vnl::events
