// What a drag or a held key leaves behind on a private Xvfb, seen by a
// separate X client: a built-in drag lets go where the user took it before the
// pointer goes back, and a held key goes up when its control's action is
// replaced.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "VNLCommon/ControlGroups.h"
#include "VNL_MIDI_Drivers/core/driver/messaging/ExternalUpdates.h"
#include "VNL_MIDI_Drivers/model/keysets/Tessel_DriverKeyset.h"
#include "tests/VNL_MIDI_Drivers/actions/AgentActionFixture.h"

// X headers last: they define macros (None, DisplayWidth) that clash with
// names in the driver's headers.
#include "tests/VNL_MIDI_Drivers/actions/XTestRig.h"

namespace vnl::action_tests {
namespace {

using common::ControlGroup;
using common::Index;
using Seen = XTestRig::Seen;

constexpr int kPointerX = 640;
constexpr int kPointerY = 360;
constexpr std::int64_t kShiftFlag = 0x20000;
constexpr std::int64_t kKeyA = 0x00;
constexpr std::int64_t kKeyB = 0x0B;

class HeldEventsX11Test : public AgentActionFixture {
  protected:
    void SetUp() override {
        if (!test::XvfbServer::available()) {
            GTEST_SKIP() << "Xvfb is not installed";
        }
        xRig.start(io);
        if (HasFatalFailure()) {
            return;
        }
        agent.setPointer({kPointerX, kPointerY});
        agent.setWindows({{"Color: Clip 1", 0, 22, 682, 718}});
        AgentActionFixture::SetUp();
        // The application's changes reach the model through the context.
        ActionBench::context.SetModelData(model.get());
    }
    void TearDown() override {
        if (!xRig.sink) {
            return;
        }
        ActionBench::context.SetModelData(nullptr);
        AgentActionFixture::TearDown();
        io.Parts().SetEventPoster(nullptr);
    }

    // What the configuration application's messages change.
    ExternalUpdates updates{ActionBench::context};

    VNL_DriverAction* on(ControlGroup group, std::uint32_t index, const plist::Dict& action) {
        return onLoop([&] { return assign(control(Index(group), index), action); });
    }
    void advance(double seconds) {
        ActionBench::clock.advance(std::chrono::duration_cast<runloop::Clock::Duration>(
            std::chrono::duration<double>(seconds)));
    }

    XTestRig xRig;
};

// The knob drags a control of the colour window between two positions; the
// application must see the button go up at the second one, or the control
// jumps back with the pointer.
TEST_F(HeldEventsX11Test, ABuiltInDragLetsGoWhereItIsThenThePointerGoesBack) {
    dynamic_cast<Tessel_DriverKeyset&>(*model->KeysetAt(0)).SetCurrentMainUnitPage(1);
    plist::Dict twoPositions;
    twoPositions.set(keys::VNL_Key_ActionType, std::int64_t{0x201});
    twoPositions.set(keys::VNL_Key_BuiltInCommandMode, std::int64_t{1});
    twoPositions.set(keys::VNL_Key_BuiltInCommandProc, std::int64_t{257});
    VNL_DriverAction* knob = on(ControlGroup::LeftEncoders, 0, twoPositions);
    // The pixel the press at 229.77 landed on, where the drag starts too.
    const int x = static_cast<int>(std::round(682.0 * 0.3369f));
    constexpr int kUpperPosition = 94;

    execute(knob, 1);
    advance(0.1);
    execute(knob, 1);
    execute(knob, 0);
    const std::vector<Seen> seen = xRig.pointerEvents();

    ASSERT_GE(seen.size(), 2u);
    const Seen* press = nullptr;
    const Seen* release = nullptr;
    for (const Seen& event : seen) {
        if (event.type == MotionNotify && (event.state & Button1Mask) != 0) {
            EXPECT_EQ(event.x, x) << "the drag left the column of its press";
            EXPECT_EQ(event.y, kUpperPosition)
                << "dragged to (" << event.x << ", " << event.y << ") with the button held";
        }
        if (event.type == ButtonPress && press == nullptr) {
            press = &event;
        }
        if (event.type == ButtonRelease) {
            release = &event;
        }
    }
    ASSERT_NE(press, nullptr);
    EXPECT_EQ(press->x, x);
    ASSERT_NE(release, nullptr);
    EXPECT_EQ(release->x, x);
    EXPECT_EQ(release->y, kUpperPosition);
    const Seen& last = seen.back();
    EXPECT_EQ(last.type, MotionNotify);
    EXPECT_EQ(last.x, kPointerX);
    EXPECT_EQ(last.y, kPointerY);
    EXPECT_EQ(last.state & Button1Mask, 0u);
    EXPECT_EQ(xRig.recorder->pointer().state & Button1Mask, 0u);
}

// A button that holds one keystroke until its release.
plist::Dict HeldKeystroke(std::int64_t keyCode, std::int64_t modifiers) {
    plist::Dict keystroke;
    keystroke.set(keys::VNL_Key_KeyCode, keyCode);
    keystroke.set(keys::VNL_Key_Modifiers, modifiers);
    plist::Dict action;
    action.set(keys::VNL_Key_ActionType, std::int64_t{0x102});
    action.set(keys::VNL_Key_Sequence, plist::Array{keystroke});
    action.set(keys::VNL_Key_Delay, 0.0);
    action.set(keys::VNL_Key_Repeat, std::int64_t{0});
    return action;
}

TEST_F(HeldEventsX11Test, AHeldKeyGoesUpWhenItsControlGetsAnotherAction) {
    const std::uint32_t group = Index(ControlGroup::MKeys);
    VNL_DriverAction* button = on(ControlGroup::MKeys, 0, HeldKeystroke(kKeyA, kShiftFlag));

    execute(button, 1);
    xRig.sink->sync();
    EXPECT_EQ(xRig.recorder->keycodesDown().size(), 2u) << "Shift and A held";

    onLoop([&] {
        updates.UpdateControlAction(HeldKeystroke(kKeyB, 0), 0, 0, group, 0);
        return 0;
    });
    xRig.sink->sync();
    EXPECT_TRUE(xRig.recorder->keycodesDown().empty());
    EXPECT_EQ(xRig.recorder->pointer().state & ShiftMask, 0u);
}

}  // namespace
}  // namespace vnl::action_tests
