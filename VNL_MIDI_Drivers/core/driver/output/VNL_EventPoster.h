#pragma once
// Turns the driver's keyboard, mouse and scroll requests into synthetic events,
// so that a control of the surface acts like a key or like the mouse.
//
// Modifier bits are the driver's set (core/base/events/DriverModifierKeys.h).
// The poster keeps no state of its own: a caller that starts a drag with
// modifiers ends it with the same bits.

#include <cstdint>
#include <memory>

#include "VNL_MIDI_Drivers/services/EventOutput.h"
#include "platform/events/EventSink.h"
#include "platform/events/Point.h"

class VNL_EventPoster : public EventOutput {
  public:
    // Posts through the given events backend; without one every request is
    // dropped.
    explicit VNL_EventPoster(std::unique_ptr<vnl::events::EventSink> eventSink);
    ~VNL_EventPoster() override;
    VNL_EventPoster(const VNL_EventPoster&) = delete;
    VNL_EventPoster& operator=(const VNL_EventPoster&) = delete;

    // Key-down or key-up events of the modifier keys themselves, in the order
    // command, shift, option, control; a key-down carries only its own flag.
    void PostModifiers(std::uint16_t modifiers, bool down);
    // A key-down carries the modifiers as flags, a key-up none.
    void PostKeystroke(std::uint16_t keyCode, std::uint16_t modifiers, bool down) override;

    // Start of a movement or drag: modifier keys down, move to the point and,
    // with click, the left button down.
    void PostMouseStartEvent(vnl::events::Point point, std::uint16_t modifiers,
                             bool click) override;
    // A drag step to the point; click has no effect.
    void PostMouseContinueEvent(vnl::events::Point point, std::uint16_t modifiers,
                                bool click) override;
    // End: with click the left button up at the point, then the modifier keys up.
    void PostMouseEndEvent(vnl::events::Point point, std::uint16_t modifiers, bool click) override;
    // The same where the pointer stands: modifier keys down and, with click,
    // the button down where the pointer is; steps move by their offsets;
    // the end lets go there.
    void PostMouseStartAtPointer(std::uint16_t modifiers, bool click) override;
    void PostMouseContinueBy(vnl::events::Point offset, std::uint16_t modifiers,
                             bool click) override;
    void PostMouseEndAtPointer(std::uint16_t modifiers, bool click) override;

    // Signed pixel amounts: positive scrolls left or up.
    // False while the events backend reaches nothing (or there is none).
    bool Delivers() const;
    // Events so far that reached no application (see EventSink::undelivered).
    std::uint64_t Undelivered() const;

    void PostHorizontalScrollWheelContinueEvent(std::int32_t amount) override;
    void PostVerticalScrollWheelContinueEvent(std::int32_t amount) override;

  private:
    std::unique_ptr<vnl::events::EventSink> eventSink_;
};
