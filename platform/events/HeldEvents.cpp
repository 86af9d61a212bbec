/*
 * Bounds the queue of waiting events while tracking, in down_ and droppedPresses_, what is
 * pressed, so that each release is kept or dropped to match its press.
 */
#include "platform/events/HeldEvents.h"

namespace vnl::events {

bool HeldEvents::hold(const HeldEvent& event) {
    if (event.releases()) {
        return holdRelease(event);
    }
    if (waiting_.size() >= kMaxHeld) {
        // A second press of a key already down changes nothing that its one
        // release would not undo.
        if (event.presses() && !down_.contains(pressedThing(event))) {
            // A press dropped at the limit is remembered so that its release is dropped too.
            droppedPresses_.insert(pressedThing(event));
        }
        return false;
    }
    if (event.presses()) {
        down_.insert(pressedThing(event));
        droppedPresses_.erase(pressedThing(event));
    }
    waiting_.push_back(event);
    return true;
}

std::size_t HeldEvents::clear() {
    const std::size_t waited = waiting_.size();
    waiting_.clear();
    down_.clear();
    droppedPresses_.clear();
    return waited;
}

std::uint32_t HeldEvents::pressedThing(const HeldEvent& event) {
    // kButton lies above every 16-bit key code, so one set can hold both keys and the button.
    return event.isButton() ? kButton : event.keyCode;
}

bool HeldEvents::holdRelease(const HeldEvent& event) {
    const std::uint32_t thing = pressedThing(event);
    if (droppedPresses_.erase(thing) > 0) {
        return false;
    }
    const bool isDown = down_.erase(thing) > 0;
    // Example: with 256 events waiting, a release of something down is kept until 512 wait, while
    // a release of something not down is dropped.
    const std::size_t limit = isDown ? kMaxWithReleases : kMaxHeld;
    if (waiting_.size() >= limit) {
        return false;
    }
    waiting_.push_back(event);
    return true;
}

}  // namespace vnl::events
