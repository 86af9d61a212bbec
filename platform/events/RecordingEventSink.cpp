/*
 * Records each EventSink call as an Event in events_, in call order, and follows the pointer:
 * absolute mouse events set pointer_ to their point, and relative moves shift it. The Event
 * factories fill only the fields their kind uses and leave the rest at their defaults. PrintTo
 * writes any Event on one line.
 */
#include "platform/events/RecordingEventSink.h"

#include <ostream>

namespace vnl::events {

using Event = RecordingEventSink::Event;

// Point and wheel amounts stay at their defaults.
Event Event::key(bool down, std::uint16_t keyCode, ModifierFlags modifiers) {
    Event event;
    event.kind = down ? Kind::KeyDown : Kind::KeyUp;
    event.keyCode = keyCode;
    event.modifiers = modifiers;
    return event;
}

Event Event::mouse(Kind kind, Point point, ModifierFlags modifiers) {
    Event event;
    event.kind = kind;
    event.point = point;
    event.modifiers = modifiers;
    return event;
}

Event Event::wheel(std::int32_t vertical, std::int32_t horizontal) {
    Event event;
    event.kind = Kind::Scroll;
    event.vertical = vertical;
    event.horizontal = horizontal;
    return event;
}

void PrintTo(const Event& event, std::ostream* out) {
    // Indexed by the kind's numeric value, so this order must follow Event::Kind's order. Every
    // field prints whatever the kind, with key and modifiers in hex, and std::dec restores decimal
    // for the rest.
    static const char* const names[] = {"keyDown",       "keyUp",       "mouseMove",
                                        "mouseDown",     "mouseDrag",   "mouseUp",
                                        "scroll",        "mouseDownHere", "mouseUpHere",
                                        "mouseMoveBy"};
    *out << names[static_cast<int>(event.kind)] << std::hex << "(key 0x" << event.keyCode
         << ", modifiers 0x" << event.modifiers << std::dec << ", point " << event.point.x << ","
         << event.point.y << ", wheels " << event.vertical << "," << event.horizontal << ")";
}

void RecordingEventSink::keyDown(std::uint16_t keyCode, ModifierFlags modifiers) {
    events_.push_back(Event::key(true, keyCode, modifiers));
}

void RecordingEventSink::keyUp(std::uint16_t keyCode, ModifierFlags modifiers) {
    events_.push_back(Event::key(false, keyCode, modifiers));
}

void RecordingEventSink::mouseMove(Point point, ModifierFlags modifiers) {
    recordMouse(Event::Kind::MouseMove, point, modifiers);
}

void RecordingEventSink::mouseDown(Point point, ModifierFlags modifiers) {
    recordMouse(Event::Kind::MouseDown, point, modifiers);
}

void RecordingEventSink::mouseDrag(Point point, ModifierFlags modifiers) {
    recordMouse(Event::Kind::MouseDrag, point, modifiers);
}

void RecordingEventSink::mouseUp(Point point, ModifierFlags modifiers) {
    recordMouse(Event::Kind::MouseUp, point, modifiers);
}

void RecordingEventSink::mouseDownHere(ModifierFlags modifiers) {
    // The press happens wherever the pointer stands, so point stays at its default and pointer_ is
    // unchanged.
    events_.push_back(Event::mouse(Event::Kind::MouseDownHere, {}, modifiers));
}

void RecordingEventSink::mouseUpHere(ModifierFlags modifiers) {
    events_.push_back(Event::mouse(Event::Kind::MouseUpHere, {}, modifiers));
}

void RecordingEventSink::mouseMoveBy(double dx, double dy, ModifierFlags modifiers) {
    events_.push_back(Event::mouse(Event::Kind::MouseMoveBy, {dx, dy}, modifiers));
    // Only a known position moves: (10,20) moved by (3,-4) becomes (13,16), and an unknown
    // position stays unknown.
    if (pointer_) {
        pointer_ = Point{pointer_->x + dx, pointer_->y + dy};
    }
}

void RecordingEventSink::scroll(std::int32_t verticalPixels, std::int32_t horizontalPixels) {
    events_.push_back(Event::wheel(verticalPixels, horizontalPixels));
}

void RecordingEventSink::recordMouse(Event::Kind kind, Point point, ModifierFlags modifiers) {
    events_.push_back(Event::mouse(kind, point, modifiers));
    // Kept exactly as passed, without wholePixels rounding.
    pointer_ = point;
}

}  // namespace vnl::events
