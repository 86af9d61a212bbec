/*
 * Forwards each keyboard, mouse and scroll request to the owned EventSink, and returns without
 * effect when there is none. Mouse starts press the modifier keys down before moving or clicking,
 * and mouse ends release the button before letting the modifiers up, so a drag between them
 * carries the modifiers. Keystrokes and drag steps pass the modifiers only as event flags, not as
 * key events.
 */
#include "VNL_MIDI_Drivers/core/driver/output/VNL_EventPoster.h"

#include <utility>

#include "VNL_MIDI_Drivers/core/base/events/DriverModifierKeys.h"

VNL_EventPoster::VNL_EventPoster(std::unique_ptr<vnl::events::EventSink> eventSink)
    : eventSink_(std::move(eventSink)) {}

VNL_EventPoster::~VNL_EventPoster() = default;

// False whenever no sink was given, without asking anything.
bool VNL_EventPoster::Delivers() const {
    return eventSink_ && eventSink_->delivers();
}

std::uint64_t VNL_EventPoster::Undelivered() const {
    return eventSink_ ? eventSink_->undelivered() : 0;
}

void VNL_EventPoster::PostModifiers(std::uint16_t modifiers, bool down) {
    if (!eventSink_) {
        return;
    }
    // Walks the kDriverModifierKeys table, posting one event per set bit in table order; with no
    // bits set nothing is posted, and key-ups always carry 0 flags.
    for (const DriverModifierKey& key : kDriverModifierKeys) {
        if ((modifiers & key.bit) == 0) {
            continue;
        }
        if (down) {
            eventSink_->keyDown(key.keyCode, key.flag);
        } else {
            eventSink_->keyUp(key.keyCode, 0);
        }
    }
}

void VNL_EventPoster::PostKeystroke(std::uint16_t keyCode, std::uint16_t modifiers, bool down) {
    if (!eventSink_) {
        return;
    }
    if (down) {
        eventSink_->keyDown(keyCode, EventFlagsForModifiers(modifiers));
    } else {
        eventSink_->keyUp(keyCode, 0);
    }
}

void VNL_EventPoster::PostMouseStartEvent(vnl::events::Point point, std::uint16_t modifiers,
                                          bool click) {
    if (!eventSink_) {
        return;
    }
    PostModifiers(modifiers, true);
    // The move comes before the press so the button goes down at the point; flags are 0 because
    // the modifiers are already down as keys.
    eventSink_->mouseMove(point, 0);
    if (click) {
        eventSink_->mouseDown(point, 0);
    }
}

void VNL_EventPoster::PostMouseContinueEvent(vnl::events::Point point, std::uint16_t modifiers,
                                             bool) {
    if (eventSink_) {
        eventSink_->mouseDrag(point, EventFlagsForModifiers(modifiers));
    }
}

// The modifier keys go up whatever happened to the button, so none stays held.
void VNL_EventPoster::PostMouseEndEvent(vnl::events::Point point, std::uint16_t modifiers,
                                        bool click) {
    if (!eventSink_) {
        return;
    }
    if (click) {
        eventSink_->mouseUp(point, EventFlagsForModifiers(modifiers));
    }
    PostModifiers(modifiers, false);
}

void VNL_EventPoster::PostMouseStartAtPointer(std::uint16_t modifiers, bool click) {
    if (!eventSink_) {
        return;
    }
    PostModifiers(modifiers, true);
    if (click) {
        // Presses where the pointer already stands, with no move first.
        eventSink_->mouseDownHere(0);
    }
}

void VNL_EventPoster::PostMouseContinueBy(vnl::events::Point offset, std::uint16_t modifiers,
                                          bool) {
    if (eventSink_) {
        eventSink_->mouseMoveBy(offset.x, offset.y, EventFlagsForModifiers(modifiers));
    }
}

void VNL_EventPoster::PostMouseEndAtPointer(std::uint16_t modifiers, bool click) {
    if (!eventSink_) {
        return;
    }
    if (click) {
        eventSink_->mouseUpHere(EventFlagsForModifiers(modifiers));
    }
    PostModifiers(modifiers, false);
}

void VNL_EventPoster::PostHorizontalScrollWheelContinueEvent(std::int32_t amount) {
    if (eventSink_) {
        // Horizontal amounts go in the sink's second scroll argument, vertical ones in its first.
        eventSink_->scroll(0, amount);
    }
}

void VNL_EventPoster::PostVerticalScrollWheelContinueEvent(std::int32_t amount) {
    if (eventSink_) {
        eventSink_->scroll(amount, 0);
    }
}
