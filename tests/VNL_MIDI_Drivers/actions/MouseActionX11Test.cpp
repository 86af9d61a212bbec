// Mouse actions through the real events backend: a drag and a scroll reach a
// window on a private Xvfb at the root coordinates the actions computed.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "VNLCommon/ControlGroups.h"
#include "VNL_MIDI_Drivers/actions/mouse/VNL_DriverMouseAction.h"
#include "tests/VNL_MIDI_Drivers/actions/ActionBench.h"

// X headers last: they define macros (None, DisplayWidth) that clash with
// names in the driver's headers.
#include "tests/VNL_MIDI_Drivers/actions/XTestRig.h"

namespace vnl::action_tests {
namespace {

using common::ControlGroup;
using common::Index;
using Seen = XTestRig::Seen;

// X11 reports one wheel step up as a press and a release of button 4, and the scroll test counts
// only the presses of it.
constexpr unsigned int kWheelUp = 4;

// The location is a "{x, y}" string of a screen point, and the tests expect the first events at
// exactly those root coordinates.
plist::Dict EncoderMouse(std::uint32_t operation, const char* location) {
    plist::Dict d;
    d.set(keys::VNL_Key_ActionType, std::int64_t{0x203});
    d.set(keys::VNL_Key_Mouse_Op, std::int64_t{operation});
    d.set(keys::VNL_Key_LocationType, std::int64_t{VNL_DriverMouseAction::kScreenLocation});
    d.set(keys::VNL_Key_Location, std::string(location));
    return d;
}

class MouseActionX11Test : public ::testing::Test, public ActionBench {
  protected:
    // Without Xvfb the test is skipped before the rig starts; xRig.start(io) ties the bench's io
    // to the private server so the actions' events reach the recorded window.
    void SetUp() override {
        if (!test::XvfbServer::available()) {
            GTEST_SKIP() << "Xvfb is not installed";
        }
        xRig.start(io);
    }
    // The model, and with it every assigned action, goes before the event poster is cleared.
    void TearDown() override {
        model.reset();
        io.Parts().SetEventPoster(nullptr);
    }

    XTestRig xRig;
};

// The test expects the first turn (4) to press at the start point without moving, the next turns
// to move by 10 and then 5 to x 110 and 115, and the 0 to release there, with y held at 200.
TEST_F(MouseActionX11Test, ADragReachesTheWindowAtItsRootCoordinates) {
    VNL_DriverAction* drag =
        assign(control(Index(ControlGroup::LeftEncoders), 0),
               EncoderMouse(VNL_DriverMouseAction::kHorizontalDrag, "{100, 200}"));
    for (std::int32_t delta : {4, 10, 5, 0}) {
        drag->Execute(ControlAxis::First, delta, nullptr);
    }
    const std::vector<Seen> seen = xRig.pointerEvents();
    // At least a press, one motion and the release.
    ASSERT_GE(seen.size(), 3u);
    const Seen& release = seen.back();
    EXPECT_EQ(release.type, ButtonRelease);
    EXPECT_EQ(release.button, 1u);
    EXPECT_EQ(release.x, 115);
    EXPECT_EQ(release.y, 200);
    bool pressedAtStart = false;
    bool draggedThrough = false;
    for (const Seen& event : seen) {
        pressedAtStart |= event.type == ButtonPress && event.x == 100 && event.y == 200;
        draggedThrough |= event.type == MotionNotify && event.x == 110 && event.y == 200 &&
                          (event.state & Button1Mask) != 0;
    }
    EXPECT_TRUE(pressedAtStart);
    EXPECT_TRUE(draggedThrough);
    // Once the release is in, the recorded pointer no longer has button 1 down.
    EXPECT_EQ(xRig.recorder->pointer().state & Button1Mask, 0u);
}

// The test expects one wheel-up click for each non-zero turn, 1 and 20 alike, none for the 0, and
// all at the start point.
TEST_F(MouseActionX11Test, AScrollReachesTheWindowAsWheelClicksAtTheStartPoint) {
    VNL_DriverAction* scroll =
        assign(control(Index(ControlGroup::LeftEncoders), 1),
               EncoderMouse(VNL_DriverMouseAction::kVerticalScrollWheel, "{300, 400}"));
    for (std::int32_t delta : {1, 20, 0}) {
        scroll->Execute(ControlAxis::First, delta, nullptr);
    }
    int wheelUpClicks = 0;
    // Releases of the wheel button arrive too but are not counted.
    for (const Seen& event : xRig.pointerEvents()) {
        if (event.type == ButtonPress) {
            EXPECT_EQ(event.button, kWheelUp);
            EXPECT_EQ(event.x, 300);
            EXPECT_EQ(event.y, 400);
            ++wheelUpClicks;
        }
    }
    EXPECT_EQ(wheelUpClicks, 2);
}

}  // namespace
}  // namespace vnl::action_tests
