#include "VNL_MIDI_Drivers/core/driver/output/VNL_EventPoster.h"

#include <array>
#include <utility>

namespace {

struct ModifierKey {
    std::uint16_t bit;
    std::uint16_t keyCode;
    vnl::events::ModifierFlags flag;
};

// In posting order. Caps lock (0x0400, key code 57) is left out on purpose: a
// synthetic caps-lock press would toggle the lock.
constexpr std::array kModifierKeys = {
    ModifierKey{0x0100, 55, vnl::events::kCommandFlag},
    ModifierKey{0x0200, 56, vnl::events::kShiftFlag},
    ModifierKey{0x0800, 58, vnl::events::kOptionFlag},
    ModifierKey{0x1000, 59, vnl::events::kControlFlag},
};

}  // namespace

VNL_EventPoster::VNL_EventPoster(std::unique_ptr<vnl::events::EventSink> eventSink)
    : eventSink_(std::move(eventSink)) {}

VNL_EventPoster::~VNL_EventPoster() = default;

vnl::events::ModifierFlags VNL_EventPoster::MakeEventFlags(std::uint16_t modifiers) {
    vnl::events::ModifierFlags flags = 0;
    for (const ModifierKey& key : kModifierKeys) {
        if (modifiers & key.bit) {
            flags |= key.flag;
        }
    }
    return flags;
}

std::uint16_t VNL_EventPoster::ModifierBitsFromEventFlags(std::uint32_t flags) {
    std::uint16_t modifiers = 0;
    for (const ModifierKey& key : kModifierKeys) {
        if (flags & key.flag) {
            modifiers |= key.bit;
        }
    }
    return modifiers;
}

void VNL_EventPoster::PostModifiers(std::uint16_t modifiers, bool down) {
    if (!eventSink_) {
        return;
    }
    for (const ModifierKey& key : kModifierKeys) {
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
        eventSink_->keyDown(keyCode, MakeEventFlags(modifiers));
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
    eventSink_->mouseMove(point, 0);
    if (click) {
        eventSink_->mouseDown(point, 0);
    }
}

void VNL_EventPoster::PostMouseContinueEvent(vnl::events::Point point, std::uint16_t modifiers,
                                             bool) {
    if (eventSink_) {
        eventSink_->mouseDrag(point, MakeEventFlags(modifiers));
    }
}

// The modifier keys go up whatever happened to the button, so none stays held.
void VNL_EventPoster::PostMouseEndEvent(vnl::events::Point point, std::uint16_t modifiers,
                                        bool click) {
    if (!eventSink_) {
        return;
    }
    if (click) {
        eventSink_->mouseUp(point, MakeEventFlags(modifiers));
    }
    PostModifiers(modifiers, false);
}

void VNL_EventPoster::PostHorizontalScrollWheelContinueEvent(std::int32_t amount) {
    if (eventSink_) {
        eventSink_->scroll(0, amount);
    }
}

void VNL_EventPoster::PostVerticalScrollWheelContinueEvent(std::int32_t amount) {
    if (eventSink_) {
        eventSink_->scroll(amount, 0);
    }
}
