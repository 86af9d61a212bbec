#pragma once
// In-process fake of the events layer for tests: keeps every event in order
// and never touches a display.

#include <iosfwd>
#include <optional>
#include <vector>

#include "platform/events/EventSink.h"

namespace vnl::events {

class RecordingEventSink : public EventSink {
  public:
    struct Event {
        enum class Kind {
            KeyDown,
            KeyUp,
            MouseMove,
            MouseDown,
            MouseDrag,
            MouseUp,
            Scroll,
            MouseDownHere,
            MouseUpHere,
            MouseMoveBy,  // point: the offset
        };
        Kind kind = Kind::KeyDown;
        std::uint16_t keyCode = 0;
        ModifierFlags modifiers = 0;
        Point point;
        std::int32_t vertical = 0;
        std::int32_t horizontal = 0;

        static Event key(bool down, std::uint16_t keyCode, ModifierFlags modifiers);
        static Event mouse(Kind kind, Point point, ModifierFlags modifiers);
        static Event wheel(std::int32_t vertical, std::int32_t horizontal);
        bool operator==(const Event&) const = default;
        // Readable failure messages in tests.
        friend void PrintTo(const Event& event, std::ostream* out);
    };

    void keyDown(std::uint16_t keyCode, ModifierFlags modifiers) override;
    void keyUp(std::uint16_t keyCode, ModifierFlags modifiers) override;
    void mouseMove(Point point, ModifierFlags modifiers) override;
    void mouseDown(Point point, ModifierFlags modifiers) override;
    void mouseDrag(Point point, ModifierFlags modifiers) override;
    void mouseUp(Point point, ModifierFlags modifiers) override;
    void mouseDownHere(ModifierFlags modifiers) override;
    void mouseUpHere(ModifierFlags modifiers) override;
    void mouseMoveBy(double dx, double dy, ModifierFlags modifiers) override;
    void scroll(std::int32_t verticalPixels, std::int32_t horizontalPixels) override;
    // The point of the last mouse event, or the one set; (0, 0) at first. A
    // move by an offset moves it too.
    std::optional<Point> pointerPosition() override { return pointer_; }

    void setPointerPosition(std::optional<Point> point) { pointer_ = point; }
    const std::vector<Event>& events() const { return events_; }
    void clear() { events_.clear(); }

  private:
    void recordMouse(Event::Kind kind, Point point, ModifierFlags modifiers);

    std::vector<Event> events_;
    std::optional<Point> pointer_ = Point{};
};

}  // namespace vnl::events
