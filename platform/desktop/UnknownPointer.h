#pragma once
// Where the pointer is, on a desktop that tells no program: a Wayland
// compositor shows the pointer's place only to the window under it. Sends
// nothing (it reads only) and knows no place; says so once, with what the
// caller loses.

#include <string>
#include <string_view>

#include "platform/events/EventSink.h"

namespace vnl::desktop {

class UnknownPointer : public events::EventSink {
  public:
    // withoutPlace: what is lost (the log's words).
    explicit UnknownPointer(std::string_view withoutPlace);

    void keyDown(std::uint16_t, events::ModifierFlags) override {}
    void keyUp(std::uint16_t, events::ModifierFlags) override {}
    void mouseMove(events::Point, events::ModifierFlags) override {}
    void mouseDown(events::Point, events::ModifierFlags) override {}
    void mouseDrag(events::Point, events::ModifierFlags) override {}
    void mouseUp(events::Point, events::ModifierFlags) override {}
    void mouseDownHere(events::ModifierFlags) override {}
    void mouseUpHere(events::ModifierFlags) override {}
    void mouseMoveBy(double, double, events::ModifierFlags) override {}
    void scroll(std::int32_t, std::int32_t) override {}
    std::optional<events::Point> pointerPosition() override;
    bool delivers() const override { return false; }

  private:
    std::string withoutPlace_;
    bool said_ = false;
};

}  // namespace vnl::desktop
