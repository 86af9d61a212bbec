// The I/O processor's roads to the desktop: synthetic events through its event
// poster and requests to the background agent through the driver's messenger.
// Actions reach both only through these operations.

#include "VNL_MIDI_Drivers/core/VNL_EventPoster.h"
#include "VNL_MIDI_Drivers/core/VNL_IOProcessor.h"
#include "VNL_MIDI_Drivers/core/VNL_Messenger.h"

// Replaces any earlier poster; while none is set, every Post call here does nothing.
void VNL_IOProcessor::SetEventPoster(std::unique_ptr<VNL_EventPoster> poster) {
    eventPoster_ = std::move(poster);
}

// Key down and key up are separate calls, each passing its modifiers on as given.
void VNL_IOProcessor::PostKeyEvent(std::uint16_t keyCode, std::uint16_t modifiers, bool down) {
    if (eventPoster_) {
        eventPoster_->PostKeystroke(keyCode, modifiers, down);
    }
}

// Mouse calls pass their arguments straight to the poster, which gives the start, continue and end
// stages their meaning.
void VNL_IOProcessor::PostMouseStartEvent(vnl::events::Point point, std::uint16_t modifiers,
                                          bool click) {
    if (eventPoster_) {
        eventPoster_->PostMouseStartEvent(point, modifiers, click);
    }
}

void VNL_IOProcessor::PostMouseContinueEvent(vnl::events::Point point, std::uint16_t modifiers,
                                             bool click) {
    if (eventPoster_) {
        eventPoster_->PostMouseContinueEvent(point, modifiers, click);
    }
}

void VNL_IOProcessor::PostMouseEndEvent(vnl::events::Point point, std::uint16_t modifiers,
                                        bool click) {
    if (eventPoster_) {
        eventPoster_->PostMouseEndEvent(point, modifiers, click);
    }
}

// Scroll amounts go out as given, with no scaling here.
void VNL_IOProcessor::PostHorizontalScrollWheelContinueEvent(std::int32_t amount) {
    if (eventPoster_) {
        eventPoster_->PostHorizontalScrollWheelContinueEvent(amount);
    }
}

void VNL_IOProcessor::PostVerticalScrollWheelContinueEvent(std::int32_t amount) {
    if (eventPoster_) {
        eventPoster_->PostVerticalScrollWheelContinueEvent(amount);
    }
}

// False when the context has no messenger or the agent gives no usable reply; point then keeps its
// old value.
bool VNL_IOProcessor::RequestGlobalMouse(vnl::events::Point& point) {
    VNL_Messenger* messenger = context_.Messenger();
    return messenger && messenger->RequestGlobalMouse(point);
}

// Same rules as the mouse request: point and size change together, and only when the agent's reply
// parses.
bool VNL_IOProcessor::RequestPositionAndSizeForWindowName(std::string_view windowName, bool partial,
                                                          vnl::events::Point& point,
                                                          WindowSize& size) {
    VNL_Messenger* messenger = context_.Messenger();
    return messenger &&
           messenger->RequestPositionAndSizeForWindowName(windowName, partial, point, size);
}
