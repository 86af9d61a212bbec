// Controls that move, on a master timer stepped by hand: the jog wheel's
// steps at its sensitivity and the end of its movements, faders beyond the
// eighth, positions that have no idle end, and an encoder's default name.

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <optional>
#include <vector>

#include "VNLCommon/VNL_KeyStrings.h"
#include "VNL_MIDI_Drivers/actions/VNL_DriverAction.h"
#include "VNL_MIDI_Drivers/actions/special/VNL_DriverSpecialAction.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverEncoderControl.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverFaderControl.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverJogControl.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_Driver_JoystickControl.h"
#include "tests/VNL_MIDI_Drivers/ModelTestBench.h"

namespace continuous_controls_test {

namespace keys = vnl::common;
using Values = std::vector<std::int32_t>;

// Every value its control hands it, in order.
class RecordingAction : public VNL_DriverAction {
  public:
    // The action keeps a reference to the test's vector, so that vector must outlive every control
    // whose action this is.
    explicit RecordingAction(Values& values)
        : VNL_DriverAction(vnl::plist::Dict{}, nullptr), values_(values) {}
    std::uint32_t ActionType() const override { return 0x202; }
    // Axis and message are ignored; values from all recorded controls land in one shared vector,
    // interleaved in the order they were executed.
    void Execute(ControlAxis, std::int32_t value, VNL_MIDIMessage*) override {
        values_.push_back(value);
    }

  private:
    Values& values_;
};

// Sums as int from 0. Comparing the sum with the number of +1 ticks shows that no tick was lost or
// delivered twice.
std::int32_t Sum(const Values& values) {
    return std::accumulate(values.begin(), values.end(), 0);
}

class ContinuousControlsTest : public vnl::driver_tests::ModelBench {
  protected:
    template <typename Control>
    void record(Control& control) {
        // Replaces whatever action the control had. Several controls recorded this way write into
        // the same `executed`.
        control.SetAction(std::make_unique<RecordingAction>(executed));
    }
    // Ticks of the wheel, each `spacing` seconds after the one before, while
    // the master timer runs.
    void turn(VNL_DriverJogControl& jog, const Values& ticks, double spacing) {
        // The timer is advanced and ticked before each tick, so any step that falls due within
        // `spacing` runs before the next tick arrives. For example, 12 ticks at 0.1 s cover 1.2 s
        // of timer time.
        for (const std::int32_t t : ticks) {
            advance(spacing);
            tick();
            jog.Execute(t, ControlAxis::First, nullptr);
        }
    }

    Values executed;
};

TEST_F(ContinuousControlsTest, AJogTurnDeliversEveryTickAndOneClosingZero) {
    struct Case {
        const char* what;
        std::int32_t sensitivity;
        double spacing;
        int ticks;
    } const cases[] = {
        {"slow turn, default sensitivity", VNL_DriverJogControl::kDefaultSensitivity, 0.1, 12},
        {"fast turn, fastest steps", 127, 0.005, 40},
        {"ticks slower than the step interval", 127, 0.05, 6},
        {"steps slower than the idle time", 0, 0.1, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        executed.clear();
        // A new wheel for each case, so no gathered ticks or timer membership carry over from the
        // case before.
        VNL_DriverJogControl jog(4, "Jog", {.model = owner(), .group = 1, .index = 5});
        jog.SetSensitivity(c.sensitivity);
        record(jog);
        turn(jog, Values(c.ticks, 1), c.spacing);
        ASSERT_FALSE(executed.empty());
        EXPECT_EQ(executed.front(), 1) << "the first tick steps at once";
        // Half a second with no ticks lets any remainder be stepped out and the idle end send its
        // single closing zero.
        runFor(0.5);
        EXPECT_EQ(Sum(executed), c.ticks);
        EXPECT_EQ(std::count(executed.begin(), executed.end(), 0), 1);
        EXPECT_EQ(executed.back(), 0);
        // After its closing zero the wheel has left the master timer.
        EXPECT_FALSE(jog.InTimer());
    }
}

TEST_F(ContinuousControlsTest, JogStepsGatherWithinLimitsAndNeverStopByThemselves) {
    VNL_DriverJogControl jog(4, "Jog", {.model = owner(), .group = 1, .index = 5});
    jog.SetSensitivity(0);  // about 0.42 s between steps
    record(jog);
    turn(jog, {1}, 0.01);
    // Ten ticks of 10 (100 in all) arrive within 0.01 s, well inside the 0.42 s step interval, so
    // they are gathered into one step. That step carries only 63, and the rest is never delivered.
    turn(jog, Values(10, 10), 0.001);
    EXPECT_EQ(executed, (Values{1}));
    runFor(0.5);
    EXPECT_EQ(executed, (Values{1, 63, 0})) << "gathered up to +63; the idle end steps it";
    executed.clear();
    turn(jog, {-1}, 0.01);
    turn(jog, Values(10, -10), 0.001);
    runFor(0.5);
    // The negative limit is -64, one more than the positive one.
    EXPECT_EQ(executed, (Values{-1, -64, 0}));

    // Gathered ticks that net out to nothing, then the unit's 0.
    executed.clear();
    turn(jog, {1}, 0.01);
    turn(jog, {2, -2}, 0.1);
    turn(jog, {0}, 0.0);
    // The +2 and -2 net to zero, so no step is made for them. The unit's own 0 then produces the
    // single closing zero.
    EXPECT_EQ(executed, (Values{1, 0}));

    // A due step that nets out makes no zero and ends nothing.
    jog.SetSensitivity(64);
    executed.clear();
    turn(jog, {1, 1}, 0.01);
    // The tick after 0.3 s makes a due step whose sum is zero (+1 then -1). It executes nothing,
    // and the wheel stays in the timer.
    turn(jog, {-1}, 0.3);
    EXPECT_EQ(executed, (Values{1}));
    EXPECT_TRUE(jog.InTimer());
    jog.Execute(0, ControlAxis::First, nullptr);
    runFor(0.5);
    EXPECT_EQ(executed, (Values{1, 0})) << "the unit's 0 ended it: no second one";
}

TEST_F(ContinuousControlsTest, JogSensitivityIsStoredOrDefaultAndHeldInRange) {
    VNL_DriverJogControl fresh(4, "Jog", {.model = owner(), .group = 1, .index = 5});
    EXPECT_EQ(fresh.Sensitivity(), 121);
    // The step interval is 1/60 + (127 − sensitivity) × 0.4 / 127. At the default 121 this gives
    // 1/60 + 6 × 0.4 / 127. At sensitivity 0 it gives about 0.42 s.
    EXPECT_NEAR(fresh.StepInterval(), 1.0 / 60 + 6 * 0.4 / 127, 1e-9);
    const std::optional<std::int32_t> none;
    // A stored 100 is kept, -3 is raised to 0, 300 is lowered to 127, and a missing key gives the
    // default 121.
    for (const auto& [stored, expected] :
         {std::pair{std::optional{100}, 100}, {-3, 0}, {300, 127}, {none, 121}}) {
        vnl::plist::Dict d;
        d.set(keys::VNL_Key_Type, std::int32_t{4});
        d.set(keys::VNL_Key_Name, std::string("Jog"));
        d.set(keys::VNL_Key_UserName, std::string());
        if (stored) {
            d.set(keys::VNL_Key_JogSensitivity, *stored);
        }
        VNL_DriverJogControl jog(d, {.model = owner(), .group = 1, .index = 5});
        EXPECT_EQ(jog.Sensitivity(), expected) << stored.value_or(-1);
    }
}

TEST_F(ContinuousControlsTest, OnlyTheFirstEightFadersActAndNoPositionHasAnIdleEnd) {
    const std::size_t clients = timer.ClientCount();
    VNL_DriverFaderControl eighth(
        7, "Fader 8", {.model = owner(), .group = 21, .index = 7, .respondsToMIDI = true});
    VNL_DriverFaderControl ninth(
        7, "Fader 9", {.model = owner(), .group = 21, .index = 8, .respondsToMIDI = true});
    VNL_Driver_JoystickControl joystick(8, "Joystick", {.model = owner(), .group = 11});
    record(eighth);
    record(ninth);
    record(joystick);
    eighth.Execute(90, ControlAxis::First, nullptr);
    ninth.Execute(91, ControlAxis::First, nullptr);
    joystick.Execute(40, ControlAxis::Second, nullptr);
    // None of the three controls joined the master timer, so none of them has an idle end.
    EXPECT_EQ(timer.ClientCount(), clients);
    runFor(0.5);
    // Fader 9 executes nothing, and the order of the record follows the order of the calls.
    EXPECT_EQ(executed, (Values{90, 40}));

    ninth.SetValueAndDisplay(ControlAxis::First, 50);
    EXPECT_TRUE(io.sent.empty()) << "fader 9 shows nothing";
    eighth.SetValueAndDisplay(ControlAxis::First, 50);
    // Only fader 8 sends a message to the unit when its value is set and shown.
    EXPECT_EQ(io.sent.size(), 1u);
}

TEST_F(ContinuousControlsTest, AnEncoderForTheTrackballSensitivityIsNamedAfterIt) {
    const auto encoder = [](std::int32_t mode, const std::string& userName) {
        vnl::plist::Dict action;
        action.set(keys::VNL_Key_ActionType, std::int32_t{0x205});
        action.set(keys::VNL_Key_SpecialMode, std::int32_t{mode});
        vnl::plist::Dict d;
        d.set(keys::VNL_Key_Type, std::int32_t{1});
        d.set(keys::VNL_Key_Name, std::string("Left Encoder 1"));
        d.set(keys::VNL_Key_UserName, userName);
        d.set(keys::VNL_Key_Action, action);
        return d;
    };
    const std::int32_t sensitivity = VNL_DriverSpecialAction::kTrackballSensitivityMode;
    // An empty user name with the trackball sensitivity mode takes the default name. A given user
    // name is kept, and any other mode leaves the name empty.
    VNL_DriverEncoderControl named(encoder(sensitivity, ""), {.model = owner(), .group = 3});
    EXPECT_EQ(named.DisplayableName(), "Tb Sens");
    VNL_DriverEncoderControl kept(encoder(sensitivity, "Speed"), {.model = owner(), .group = 3});
    EXPECT_EQ(kept.DisplayableName(), "Speed");
    VNL_DriverEncoderControl other(encoder(sensitivity + 1, ""), {.model = owner(), .group = 3});
    EXPECT_EQ(other.DisplayableName(), "");
}

}  // namespace continuous_controls_test
