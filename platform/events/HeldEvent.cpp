/*
 * Replays a held event as the one EventSink call its kind names, passing only the fields that kind
 * uses.
 */
#include "platform/events/HeldEvent.h"

namespace vnl::events {

void HeldEvent::sendTo(EventSink& sink) const {
    switch (kind) {
        case Kind::KeyDown:
            sink.keyDown(keyCode, modifiers);
            break;
        case Kind::KeyUp:
            sink.keyUp(keyCode, modifiers);
            break;
        case Kind::MouseMove:
            sink.mouseMove(point, modifiers);
            break;
        case Kind::MouseDown:
            sink.mouseDown(point, modifiers);
            break;
        case Kind::MouseDrag:
            sink.mouseDrag(point, modifiers);
            break;
        case Kind::MouseUp:
            sink.mouseUp(point, modifiers);
            break;
        case Kind::MouseDownHere:
            sink.mouseDownHere(modifiers);
            break;
        case Kind::MouseUpHere:
            sink.mouseUpHere(modifiers);
            break;
        case Kind::MouseMoveBy:
            // MouseMoveBy keeps its offset in point, so x and y go out as dx and dy.
            sink.mouseMoveBy(point.x, point.y, modifiers);
            break;
        case Kind::Scroll:
            // Scroll carries no modifiers.
            sink.scroll(verticalPixels, horizontalPixels);
            break;
    }
}

}  // namespace vnl::events
