#pragma once
// Synthetic desktop input: keystrokes, mouse movements and wheel turns that
// key-sequence, mouse and built-in actions post. Kept apart from everything
// else the driver does so that an action sees nothing but the desktop.

#include <cstdint>

#include "platform/events/Point.h"

class EventOutput {
  public:
    virtual ~EventOutput() = default;
    virtual void PostKeystroke(std::uint16_t keyCode, std::uint16_t modifiers, bool down) = 0;
    // A movement is a start, any number of continues and an end; with click
    // the button is held down through it.
    virtual void PostMouseStartEvent(vnl::events::Point point, std::uint16_t modifiers,
                                     bool click) = 0;
    virtual void PostMouseContinueEvent(vnl::events::Point point, std::uint16_t modifiers,
                                        bool click) = 0;
    virtual void PostMouseEndEvent(vnl::events::Point point, std::uint16_t modifiers,
                                   bool click) = 0;
    // The same where the pointer stands, wherever that is: the start moves
    // nothing, each continue moves by an offset, and the button goes down
    // and up where the pointer is.
    virtual void PostMouseStartAtPointer(std::uint16_t modifiers, bool click) = 0;
    virtual void PostMouseContinueBy(vnl::events::Point offset, std::uint16_t modifiers,
                                     bool click) = 0;
    virtual void PostMouseEndAtPointer(std::uint16_t modifiers, bool click) = 0;
    virtual void PostHorizontalScrollWheelContinueEvent(std::int32_t amount) = 0;
    virtual void PostVerticalScrollWheelContinueEvent(std::int32_t amount) = 0;
};
