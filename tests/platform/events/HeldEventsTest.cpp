// What a full queue of held events drops, and what it keeps so that nothing
// stays down once the desktop reads again.

#include "platform/events/HeldEvents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vnl::events {
namespace held_events_test {

using Kind = HeldEvent::Kind;

constexpr std::uint16_t kKeyA = 0x00;
constexpr std::uint16_t kKeyShift = 0x38;

HeldEvent key(Kind kind, std::uint16_t code) {
    return {.kind = kind, .keyCode = code};
}
HeldEvent mouse(Kind kind) {
    return {.kind = kind, .point = {1, 2}};
}

// Fills the queue with moves up to its bound.
void fill(HeldEvents& held) {
    while (held.size() < HeldEvents::kMaxHeld) {
        ASSERT_TRUE(held.hold(mouse(Kind::MouseDrag)));
    }
}

struct Case {
    const char* what;
    std::vector<HeldEvent> before;  // held while there is room
    std::vector<HeldEvent> after;   // offered once the queue is full
    std::vector<bool> kept;         // for each of `after`
};

TEST(HeldEvents, AFullQueueDropsPressesMovesAndScrollsButKeepsWhatLetsGo) {
    const Case cases[] = {
        {"a tap into a full queue goes whole",
         {},
         {key(Kind::KeyDown, kKeyA), key(Kind::KeyUp, kKeyA)},
         {false, false}},
        {"a key down before the queue filled goes up",
         {key(Kind::KeyDown, kKeyShift)},
         {key(Kind::KeyUp, kKeyShift)},
         {true}},
        {"a second press of a key down is dropped, its release kept",
         {key(Kind::KeyDown, kKeyA)},
         {key(Kind::KeyDown, kKeyA), key(Kind::KeyUp, kKeyA)},
         {false, true}},
        {"the button held across a full queue is let go",
         {mouse(Kind::MouseDown)},
         {mouse(Kind::MouseDrag), mouse(Kind::MouseUp)},
         {false, true}},
        {"a click into a full queue goes whole",
         {},
         {mouse(Kind::MouseDown), mouse(Kind::MouseUp)},
         {false, false}},
        {"the button pressed at the pointer is let go there across a full queue",
         {mouse(Kind::MouseDownHere)},
         {mouse(Kind::MouseMoveBy), mouse(Kind::MouseUpHere)},
         {false, true}},
        {"a click at the pointer into a full queue goes whole, also let go at a point",
         {},
         {mouse(Kind::MouseDownHere), mouse(Kind::MouseUp)},
         {false, false}},
        {"a scroll and a move are dropped",
         {},
         {{.kind = Kind::Scroll, .verticalPixels = 10}, mouse(Kind::MouseMove)},
         {false, false}},
        {"a release of what was never pressed takes no room past the bound",
         {},
         {key(Kind::KeyUp, kKeyA)},
         {false}},
    };
    for (const Case& c : cases) {
        HeldEvents held;
        for (const HeldEvent& event : c.before) {
            ASSERT_TRUE(held.hold(event)) << c.what;
        }
        fill(held);
        std::vector<bool> kept;
        for (const HeldEvent& event : c.after) {
            kept.push_back(held.hold(event));
        }
        EXPECT_EQ(kept, c.kept) << c.what;
    }
}

TEST(HeldEvents, EventsComeOutInOrderAndAClearForgetsWhatWasDown) {
    HeldEvents held;
    ASSERT_TRUE(held.hold(key(Kind::KeyDown, kKeyShift)));
    ASSERT_TRUE(held.hold(key(Kind::KeyDown, kKeyA)));
    ASSERT_TRUE(held.hold(key(Kind::KeyUp, kKeyA)));
    std::vector<Kind> order;
    for (; held.size() > 1; held.pop()) {
        order.push_back(held.front().kind);
    }
    EXPECT_EQ(order, (std::vector<Kind>{Kind::KeyDown, Kind::KeyDown}));
    EXPECT_EQ(held.clear(), 1u);
    // The desktop the Shift went down in is gone: its release is no longer
    // owed a place past the bound.
    fill(held);
    EXPECT_FALSE(held.hold(key(Kind::KeyUp, kKeyShift)));
}

}  // namespace held_events_test
}  // namespace vnl::events
