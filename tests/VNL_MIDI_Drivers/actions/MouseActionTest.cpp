// Mouse actions: the exact events each gesture posts, with the fake agent
// answering the window requests over real ports, and with the agent gone.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "VNLCommon/ControlGroups.h"
#include "VNLCommon/MessageCodes.h"
#include "VNL_MIDI_Drivers/actions/mouse/VNL_Driver4WayMouseAction.h"
#include "VNL_MIDI_Drivers/actions/mouse/VNL_DriverMouseAction.h"
#include "VNL_MIDI_Drivers/core/driver/messaging/VNL_Messenger.h"
#include "VNL_MIDI_Drivers/model/keysets/VNL_DriverKeyset.h"
#include "tests/VNL_MIDI_Drivers/actions/AgentActionFixture.h"

namespace vnl::action_tests {
namespace mouse_action_test {

using common::ControlGroup;
using common::Index;

constexpr std::uint32_t kShift = events::kShiftFlag;
constexpr std::uint16_t kShiftKey = 56;
// Transport control indexes of the jog and the shuttle.
constexpr std::uint32_t kTransportJog = 5;
constexpr std::uint32_t kTransportShuttle = 6;

// Builds a stored mouse action; by default it looks for a window whose name contains Viewer, with
// partial names allowed, and holds shift during the gesture.
plist::Dict MouseDict(std::int64_t code, std::uint32_t operation, std::uint32_t locationType,
                      const std::string& location, const std::string& window = "Viewer",
                      std::int64_t modifiers = kShift) {
    plist::Dict d;
    d.set(keys::VNL_Key_ActionType, code);
    d.set(keys::VNL_Key_Mouse_Op, std::int64_t{operation});
    d.set(keys::VNL_Key_LocationType, std::int64_t{locationType});
    d.set(keys::VNL_Key_Location, location);
    d.set(keys::VNL_Key_Modifiers, modifiers);
    d.set(keys::VNL_Key_UsePartialWindowName, std::int64_t{1});
    d.set(keys::VNL_Key_WindowName, window);
    return d;
}

// Expected events: Move and Down default to no modifiers, while Drag and Up default to shift,
// matching how a gesture holding shift posts them.
Event Move(Point p, events::ModifierFlags m = 0) {
    return Event::mouse(Kind::MouseMove, p, m);
}
Event Down(Point p) {
    return Event::mouse(Kind::MouseDown, p, 0);
}
Event Drag(Point p, events::ModifierFlags m = kShift) {
    return Event::mouse(Kind::MouseDrag, p, m);
}
Event Up(Point p, events::ModifierFlags m = kShift) {
    return Event::mouse(Kind::MouseUp, p, m);
}
// Press and release where the pointer stands, with no place given.
Event DownHere() {
    return Event::mouse(Kind::MouseDownHere, {}, 0);
}
Event UpHere() {
    return Event::mouse(Kind::MouseUpHere, {}, kShift);
}
Event MoveBy(Point offset, events::ModifierFlags m = kShift) {
    return Event::mouse(Kind::MouseMoveBy, offset, m);
}
Event ShiftDown() {
    return Event::key(true, kShiftKey, kShift);
}
Event ShiftUp() {
    return Event::key(false, kShiftKey, 0);
}

class MouseActionTest : public AgentActionFixture {
  protected:
    void SetUp() override {
        agent.setPointer({640, 360});
        // Windows are given as name, left, top, width and height: the Viewer spans x 100 to 900
        // and y 200 to 800, and its name contains Viewer.
        agent.setWindows({{"Browser", 0, 22, 400, 300}, {"Viewer: Clip 1", 100, 200, 800, 600}});
        AgentActionFixture::SetUp();
    }

    VNL_DriverAction* button(std::uint32_t index, const plist::Dict& action) {
        return assign(control(Index(ControlGroup::MKeys), index), action);
    }
};

struct LocationCase {
    const char* what;
    std::uint32_t type;
    const char* location;
    Point expected;
};

// Offsets within the Viewer window: right, top gives 100 + 800 - 120 = 780 and 200 + 45 = 245; a
// fraction of 0.25 gives 100 + 0.25 × 800 = 300; bottom gives 200 + 600 - 45 = 755; a screen point
// is used as given.
const LocationCase kLocations[] = {
    {"window left, top", 1, "{120, 45}", {220, 245}},
    {"window right, top", 2, "{120, 45}", {780, 245}},
    {"window fraction, top", 3, "{0.25, 45}", {300, 245}},
    {"window left, bottom", 4, "{120, 45}", {220, 755}},
    {"window right, bottom", 5, "{120, 45}", {780, 755}},
    {"window fraction, bottom", 6, "{0.25, 45}", {300, 755}},
    {"screen point", 7, "{120, 45}", {120, 45}},
};

TEST_F(MouseActionTest, AClickPressesAndReleasesAtTheLocationOfEachType) {
    for (const LocationCase& c : kLocations) {
        SCOPED_TRACE(c.what);
        VNL_DriverAction* click =
            button(0, MouseDict(0x103, VNL_DriverMouseAction::kClick, c.type, c.location));
        execute(click, 1);
        // A press holds shift, moves to the point and presses; the release undoes these in the
        // opposite order and leaves no gesture active.
        EXPECT_EQ(takeEvents(),
                  (std::vector<Event>{ShiftDown(), Move(c.expected), Down(c.expected)}));
        execute(click, 0);
        EXPECT_EQ(takeEvents(), (std::vector<Event>{Up(c.expected), ShiftUp()}));
        EXPECT_EQ(io.Services().Mouse().CurrentlyActiveMouseAction(), nullptr);
    }
}

TEST_F(MouseActionTest, WithoutTheAgentsAnswerNothingIsPostedAndTheActionStaysIdle) {
    struct Case {
        const char* what;
        std::uint32_t type;
        const char* window;
        bool agentGone;
    };
    // Neither a missing agent nor a window it cannot find gives a place, so the click and the drag
    // post nothing.
    const Case cases[] = {
        {"window, agent gone", 1, "Viewer", true},
        {"window the agent does not find", 1, "Canvas", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.agentGone) {
            agent.quit();
        }
        VNL_DriverAction* click =
            button(0, MouseDict(0x103, VNL_DriverMouseAction::kClick, c.type, "{1, 2}", c.window));
        VNL_DriverAction* drag = assign(
            control(Index(ControlGroup::LeftEncoders), 0),
            MouseDict(0x203, VNL_DriverMouseAction::kHorizontalDrag, c.type, "{1, 2}", c.window));
        execute(click, 1);
        EXPECT_EQ(io.Services().Mouse().CurrentlyActiveMouseAction(), nullptr);
        execute(click, 0);
        execute(drag, 3);
        execute(drag, 4);
        execute(drag, 0);
        EXPECT_TRUE(takeEvents().empty());
        EXPECT_EQ(io.Services().Mouse().CurrentlyActiveMouseAction(), nullptr);
        if (c.agentGone) {
            // The agent is brought back for the next case.
            agent.restart();
        }
    }
}

// Wayland tells no program where the pointer is: a gesture there asks for
// no place, presses where the pointer stands and moves by whole pixels,
// the fractions of steps adding up as a point's rounding adds them.
TEST_F(MouseActionTest, AGestureAtThePointerAsksForNoPlaceAndMovesByWholePixels) {
    agent.quit();
    // Location type 0 means the pointer's own position, so the agent that was quit is not asked
    // for anything.
    VNL_DriverAction* click = button(0, MouseDict(0x103, VNL_DriverMouseAction::kClick, 0, "{9, 9}"));
    execute(click, 1);
    EXPECT_EQ(takeEvents(), (std::vector<Event>{ShiftDown(), DownHere()}));
    execute(click, 0);
    EXPECT_EQ(takeEvents(), (std::vector<Event>{UpHere(), ShiftUp()}));

    VNL_DriverAction* drag =
        assign(control(Index(ControlGroup::Transport), kTransportJog),
               MouseDict(0x503, VNL_DriverMouseAction::kVerticalDrag, 0, "{9, 9}"));
    // The first tick only presses; later ticks move by their own value, 3 then -5, and 0 releases.
    for (std::int32_t ticks : {1, 3, -5, 0}) {
        execute(drag, ticks);
    }
    EXPECT_EQ(takeEvents(), (std::vector<Event>{ShiftDown(), DownHere(), MoveBy({0, 3}),
                                                MoveBy({0, -5}), UpHere(), ShiftUp()}));

    VNL_DriverAction* move = assign(control(Index(ControlGroup::Trackballs), 0),
                                    MouseDict(0x303, VNL_DriverMouseAction::k360Move, 0, "{9, 9}"));
    execute(move, 1);
    for (int step = 0; step < 3; ++step) {
        // Three steps of 0.3 px add up to 0.3, 0.6 and 0.9, which round to 0, 1 and 1, so a single
        // move by 1 is posted. The earlier value 1 posted only the shift, since this gesture
        // presses nothing.
        execute(move, 8, ControlAxis::First);  // 0.3 px each
    }
    execute(move, 0);
    EXPECT_EQ(takeEvents(), (std::vector<Event>{ShiftDown(), MoveBy({1, 0}), ShiftUp()}));

    VNL_DriverAction* scroll =
        assign(control(Index(ControlGroup::LeftEncoders), 0),
               MouseDict(0x203, VNL_DriverMouseAction::kVerticalScrollWheel, 0, "{9, 9}"));
    // The first -2 only starts the scroll, the second scrolls by -2, and 0 ends it.
    for (std::int32_t delta : {-2, -2, 0}) {
        execute(scroll, delta);
    }
    EXPECT_EQ(takeEvents(), (std::vector<Event>{ShiftDown(), Event::wheel(-2, 0), ShiftUp()}));
    EXPECT_EQ(io.Services().Mouse().CurrentlyActiveMouseAction(), nullptr);
    agent.restart();
}

TEST_F(MouseActionTest, OnlyOneGestureAtATime) {
    VNL_DriverAction* first =
        button(0, MouseDict(0x103, VNL_DriverMouseAction::kClick, 7, "{10, 20}"));
    VNL_DriverAction* second =
        button(1, MouseDict(0x103, VNL_DriverMouseAction::kClick, 7, "{30, 40}"));
    execute(first, 1);
    takeEvents();
    // While the first click is held, the second's press and release post nothing and the first
    // stays active.
    execute(second, 1);
    execute(second, 0);
    EXPECT_TRUE(takeEvents().empty());
    EXPECT_NE(io.Services().Mouse().CurrentlyActiveMouseAction(), nullptr);
    execute(first, 1);  // a repeated press keeps the gesture it started
    execute(first, 0);
    // The first click's release ends it at its own place; only then can the second start.
    EXPECT_EQ(takeEvents(), (std::vector<Event>{Up({10, 20}), ShiftUp()}));
    execute(second, 1);
    EXPECT_EQ(takeEvents(), (std::vector<Event>{ShiftDown(), Move({30, 40}), Down({30, 40})}));
}

TEST_F(MouseActionTest, AnEncoderScrollsByItsDeltasAfterTheFirstPositions) {
    VNL_DriverAction* scroll =
        assign(control(Index(ControlGroup::LeftEncoders), 0),
               MouseDict(0x203, VNL_DriverMouseAction::kVerticalScrollWheel, 7, "{50, 60}"));
    // The first value only moves to the place; later values scroll by their own amount.
    execute(scroll, -2);
    EXPECT_EQ(takeEvents(), (std::vector<Event>{ShiftDown(), Move({50, 60})}));
    execute(scroll, -2);
    EXPECT_EQ(takeEvents(), (std::vector<Event>{Event::wheel(-2, 0)}));
    execute(scroll, 0);
    EXPECT_EQ(takeEvents(), (std::vector<Event>{ShiftUp()}));
}

TEST_F(MouseActionTest, TheShuttleDragsByTheChangeOfItsPosition) {
    VNL_DriverAction* drag =
        assign(control(Index(ControlGroup::Transport), kTransportShuttle),
               MouseDict(0x403, VNL_DriverMouseAction::kHorizontalDrag, 7, "{100, 100}"));
    // Position 3 starts the drag at 100; 5 moves it by 5 - 3 = 2 to 102, 4 moves it back by 1 to
    // 101, and 0 releases there.
    for (std::int32_t position : {3, 5, 4, 0}) {
        execute(drag, position);
    }
    EXPECT_EQ(takeEvents(),
              (std::vector<Event>{ShiftDown(), Move({100, 100}), Down({100, 100}), Drag({102, 100}),
                                  Drag({101, 100}), Up({101, 100}), ShiftUp()}));
}

TEST_F(MouseActionTest, TheJogDragsVerticallyByItsTicks) {
    // Modifiers 0 post no shift keys, and a screen point needs no window, so the window name is
    // left empty.
    VNL_DriverAction* drag =
        assign(control(Index(ControlGroup::Transport), kTransportJog),
               MouseDict(0x503, VNL_DriverMouseAction::kVerticalDrag, 7, "{100, 100}", "", 0));
    for (std::int32_t ticks : {1, 3, -5, 0}) {
        // 1 starts the drag at 100; 3 drags to 103 and -5 drags to 98, each tick moving by its own
        // value.
        execute(drag, ticks);
    }
    EXPECT_EQ(takeEvents(),
              (std::vector<Event>{Move({100, 100}), Down({100, 100}), Drag({100, 103}, 0),
                                  Drag({100, 98}, 0), Up({100, 98}, 0)}));
}

TEST_F(MouseActionTest, ATrackballMovesByTheAcceleratedSpeedScaledBySensitivity) {
    VNL_DriverControl& ball = control(Index(ControlGroup::Trackballs), 0);
    // The numbers below hold for the default sensitivity 8.
    ASSERT_FLOAT_EQ(ball.Keyset()->GetTrackballSensitivity(), 8.0f);
    VNL_DriverAction* move =
        assign(ball, MouseDict(0x303, VNL_DriverMouseAction::k360Move, 7, "{100, 100}", "", 0));
    execute(move, 1);
    takeEvents();
    // 8 moves x by 0.3 to 100.3, and -16 moves y by -1.2 to 98.8.
    execute(move, 8, ControlAxis::First);
    execute(move, -16, ControlAxis::Second);
    const auto seen = takeEvents();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NEAR(seen[0].point.x, 100.3, 1e-5);
    EXPECT_NEAR(seen[1].point.y, 98.8, 1e-5);
    // The expected steps fit the value squared over 64 with its sign kept: 9 gives 81/64 and -27
    // gives -729/64, with 200 stopping at 64.
    EXPECT_FLOAT_EQ(VNL_Driver4WayMouseAction::AcceleratedStep(9), 1.26562f);
    EXPECT_FLOAT_EQ(VNL_Driver4WayMouseAction::AcceleratedStep(-27), -11.3906f);
    EXPECT_FLOAT_EQ(VNL_Driver4WayMouseAction::AcceleratedStep(200), 64.0f);
}

TEST_F(MouseActionTest, AGestureInProgressEndsWhenItsActionGoes) {
    VNL_DriverControl& owner = control(Index(ControlGroup::MKeys), 0);
    VNL_DriverAction* click =
        assign(owner, MouseDict(0x103, VNL_DriverMouseAction::kClick, 7, "{5, 6}"));
    execute(click, 1);
    takeEvents();
    // The action is removed on the loop, and its gesture is ended with a release and the shift let
    // go.
    onLoop([&] {
        owner.SetAction(nullptr);
        return 0;
    });
    EXPECT_EQ(takeEvents(), (std::vector<Event>{Up({5, 6}), ShiftUp()}));
    EXPECT_EQ(io.Services().Mouse().CurrentlyActiveMouseAction(), nullptr);
}

TEST_F(MouseActionTest, ALayerSwitchEndsTheGestureInProgress) {
    onLoop([this] {
        model->ActivateSelectedKeyset();
        return 0;
    });
    VNL_DriverAction* drag =
        assign(control(Index(ControlGroup::LeftEncoders), 0),
               MouseDict(0x203, VNL_DriverMouseAction::kHorizontalDrag, 7, "{10, 10}"));
    // 2 starts the drag at 10 and 3 drags by 3 to 13, where the layer switch releases it.
    execute(drag, 2);
    execute(drag, 3);
    takeEvents();
    onLoop([this] {
        model->KeysetAt(0)->SetSelectedLayerIndex(1);
        return 0;
    });
    EXPECT_EQ(takeEvents(), (std::vector<Event>{Up({13, 10}), ShiftUp()}));
    EXPECT_EQ(io.Services().Mouse().CurrentlyActiveMouseAction(), nullptr);
    execute(drag, 4);  // the old layer's control: a new gesture, not a step of the old one
    execute(drag, 0);
    // The new gesture starts again at the stored place, 10, not where the old one ended.
    EXPECT_EQ(takeEvents(), (std::vector<Event>{ShiftDown(), Move({10, 10}), Down({10, 10}),
                                                Up({10, 10}), ShiftUp()}));
}

TEST(MouseActionLocation, ReadsTheApplicationsPointText) {
    using P = std::optional<Point>;
    // Only text in braces with a comma between two numbers is read; decimals and negative numbers
    // are accepted.
    EXPECT_EQ(VNL_DriverMouseAction::ParseLocation("{120, 45}"), P(Point{120, 45}));
    EXPECT_EQ(VNL_DriverMouseAction::ParseLocation("{0.25,-3.5}"), P(Point{0.25, -3.5}));
    EXPECT_EQ(VNL_DriverMouseAction::ParseLocation("120, 45"), std::nullopt);
    EXPECT_EQ(VNL_DriverMouseAction::ParseLocation("{120 45}"), std::nullopt);
    EXPECT_EQ(VNL_DriverMouseAction::ParseLocation("{x, 45}"), std::nullopt);
}

}  // namespace mouse_action_test
}  // namespace vnl::action_tests
