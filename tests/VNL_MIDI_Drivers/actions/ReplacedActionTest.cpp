// A control whose action is replaced or removed while it holds something on
// the desktop: every kind of action lets go of what it holds (keys, modifiers,
// the button of a drag, a drag's pointer) at once, and nothing of it follows
// later on the master timer.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "VNLCommon/ControlGroups.h"
#include "VNL_MIDI_Drivers/core/driver/messaging/ExternalUpdates.h"
#include "VNL_MIDI_Drivers/model/keysets/Tessel_DriverKeyset.h"
#include "tests/VNL_MIDI_Drivers/ModelArchive.h"
#include "tests/VNL_MIDI_Drivers/actions/AgentActionFixture.h"

namespace vnl::action_tests {
namespace replaced_action_test {
namespace {

using common::ControlGroup;
using common::Index;
using Events = std::vector<Event>;

// The pointer's starting point, set in SetUp; the built-in drag case expects a move back to it
// after the release.
constexpr int kPointerX = 640;
constexpr int kPointerY = 360;
constexpr Point kPointer{kPointerX, kPointerY};
constexpr std::int64_t kShiftFlag = 0x20000;
constexpr std::uint16_t kKeyA = 0x00;
constexpr std::uint16_t kKeyB = 0x0B;
constexpr std::uint16_t kControlKey = 0x3B;
constexpr std::uint16_t kKeypad7 = 0x59;
constexpr std::uint32_t kTransportShuttle = 6;
// The "second press" case waits two of these ticks after the first press.
constexpr double kTapTick = 1.0 / 30;

plist::Dict Keystroke(std::uint16_t key, std::int64_t modifiers) {
    plist::Dict k;
    k.set(keys::VNL_Key_KeyCode, std::int64_t{key});
    k.set(keys::VNL_Key_Modifiers, modifiers);
    return k;
}
// With an empty sequence and no repeat, this also builds the idle action used as the replacement.
plist::Dict ButtonKeys(plist::Array keystrokes, bool repeat) {
    plist::Dict d;
    d.set(keys::VNL_Key_ActionType, std::int64_t{0x102});
    d.set(keys::VNL_Key_Sequence, std::move(keystrokes));
    d.set(keys::VNL_Key_Delay, 0.0);
    d.set(keys::VNL_Key_Repeat, std::int64_t{repeat ? 1 : 0});
    return d;
}
// Both sequences are the same single keystroke, so whichever one a turn runs, the key let go is
// this key.
plist::Dict EncoderKeys(std::uint16_t key) {
    plist::Dict d;
    d.set(keys::VNL_Key_ActionType, std::int64_t{0x202});
    d.set(keys::VNL_Key_MultiSequence,
          plist::Array{plist::Array{Keystroke(key, 0)}, plist::Array{Keystroke(key, 0)}});
    d.set(keys::VNL_Key_Delay, 0.0);
    d.set(keys::VNL_Key_Repeat, std::int64_t{0});
    return d;
}
// Each mouse action aims at screen point {100, 200}: the click is let go there, and the drag of 4
// then 6 lets go at x 106.
plist::Dict Mouse(std::int64_t code, std::int64_t operation, std::int64_t modifiers) {
    plist::Dict d;
    d.set(keys::VNL_Key_ActionType, code);
    d.set(keys::VNL_Key_Mouse_Op, operation);
    d.set(keys::VNL_Key_LocationType, std::int64_t{7});  // a point of the screen
    d.set(keys::VNL_Key_Location, std::string("{100, 200}"));
    d.set(keys::VNL_Key_Modifiers, modifiers);
    d.set(keys::VNL_Key_UsePartialWindowName, std::int64_t{0});
    return d;
}
plist::Dict BuiltIn(std::int64_t code, std::int64_t procedure) {
    plist::Dict d;
    d.set(keys::VNL_Key_ActionType, code);
    d.set(keys::VNL_Key_BuiltInCommandMode, std::int64_t{1});
    d.set(keys::VNL_Key_BuiltInCommandProc, procedure);
    return d;
}

Event Key(bool down, std::uint16_t key, events::ModifierFlags flags = 0) {
    return Event::key(down, key, flags);
}
Event Up(Point p, events::ModifierFlags flags = 0) {
    return Event::mouse(Kind::MouseUp, p, flags);
}

// Before the action goes: time passing on the master timer, then the
// control's value, if any.
struct Step {
    // Seconds ticked on the master timer before the value; zero skips the tick.
    double wait;
    // Empty: only time passes in this step.
    std::optional<std::int32_t> value;
};

class ReplacedActionTest : public AgentActionFixture {
  protected:
    // The pointer and the 682 x 718 window at (0, 22) are set before the base SetUp runs, and the
    // built-in drag's expected x is taken from that width.
    void SetUp() override {
        agent.setPointer({kPointerX, kPointerY});
        agent.setWindows({{"Color: Clip 1", 0, 22, 682, 718}});
        AgentActionFixture::SetUp();
        // The application's changes reach the model through the context.
        ActionBench::context.SetModelData(model.get());
        // The dynamic_cast throws std::bad_cast if keyset 0 is not a Tessel_DriverKeyset.
        dynamic_cast<Tessel_DriverKeyset&>(*model->KeysetAt(0)).SetCurrentMainUnitPage(1);
    }

    // Clears the model from the context before the base teardown, undoing SetUp in reverse.
    void TearDown() override {
        ActionBench::context.SetModelData(nullptr);
        AgentActionFixture::TearDown();
    }

    // Runs on the loop and returns the new keyset's index, the last one. Every case with a
    // signature adds another keyset in each pass.
    std::uint32_t addKeyset(const std::string& signature) {
        return onLoop([&] {
            model->AddKeyset(model->CreateKeysetFromArchive(
                driver_tests::archive::KeysetEntry("App", signature, "")));
            return model->NumKeysets() - 1;
        });
    }

    // What the configuration application's messages change.
    ExternalUpdates updates{ActionBench::context};
};

TEST_F(ReplacedActionTest, WhatAnActionHoldsIsLetGoWhenItIsReplacedOrRemoved) {
    // 682 × 0.3369 ≈ 229.77, which rounds to 230.
    const double twoPositionX = std::round(682.0 * 0.3369f);
    struct Case {
        const char* what;
        ControlGroup group;
        std::uint32_t index;
        const char* signature;  // the keyset's; none: keyset 0
        plist::Dict action;
        std::vector<Step> steps;
        Events letGo;
    };
    const Case cases[] = {
        {"a held keystroke with its modifier",
         ControlGroup::MKeys,
         0,
         nullptr,
         ButtonKeys({Keystroke(kKeyA, kShiftFlag)}, false),
         {{0, 1}},
         {Key(false, kKeyA)}},
        {"a repeating sequence between keystrokes: nothing held, none follows",
         ControlGroup::MKeys,
         1,
         nullptr,
         ButtonKeys({Keystroke(kKeyA, 0), Keystroke(kKeyB, 0)}, true),
         {{0, 1}},
         {}},
        {"an encoder's keystroke held while it turns",
         ControlGroup::LeftEncoders,
         0,
         nullptr,
         EncoderKeys(kKeyB),
         {{0, 2}},
         {Key(false, kKeyB)}},
        {"a click held with Shift",
         ControlGroup::MKeys,
         2,
         nullptr,
         Mouse(0x103, 1, kShiftFlag),
         {{0, 1}},
         {Up({100, 200}, events::kShiftFlag), Key(false, 56)}},
        {"an encoder's drag",
         ControlGroup::LeftEncoders,
         1,
         nullptr,
         Mouse(0x203, 4, 0),
         {{0, 4}, {0, 6}},
         {Up({106, 200})}},
        {"a knob's built-in drag",
         ControlGroup::LeftEncoders,
         2,
         nullptr,
         BuiltIn(0x201, 257),
         {{0, 1}, {0.06, 1}},
         {Up({twoPositionX, 94}), Event::mouse(Kind::MouseMove, kPointer, 0)}},
        {"the shuttle's keypad key",
         ControlGroup::Transport,
         kTransportShuttle,
         "PTul",
         BuiltIn(0x401, 0x500),
         {{0, -20}},
         {Key(false, kKeypad7)}},
        {"Control tapped twice, at the first press",
         ControlGroup::MKeys,
         3,
         nullptr,
         BuiltIn(0x101, 0x400),
         {{0, 1}},
         {Key(false, kControlKey)}},
        {"Control tapped twice, at the second press",
         ControlGroup::MKeys,
         3,
         nullptr,
         BuiltIn(0x101, 0x400),
         {{0, 1}, {kTapTick, std::nullopt}, {kTapTick, std::nullopt}},
         {Key(false, kControlKey)}},
    };
    // The replacement holds nothing and sends nothing, so any event after the change must be a
    // release of the old action.
    plist::Dict idle = ButtonKeys({}, false);
    // Every case runs twice: replaced through the application's update message, and removed by
    // clearing the control's action.
    for (bool replaced : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (replaced ? ", replaced" : ", removed"));
            const std::uint32_t keyset = c.signature ? addKeyset(c.signature) : 0;
            const std::uint32_t group = Index(c.group);
            VNL_DriverAction* action =
                onLoop([&] { return assign(control(group, c.index, 0, keyset), c.action); });
            for (const Step& step : c.steps) {
                if (step.wait > 0) {
                    tick(step.wait);
                }
                if (step.value) {
                    execute(action, *step.value);
                }
            }
            // Drains what the steps posted, so only what the change lets go is compared next.
            takeEvents();

            onLoop([&] {
                if (replaced) {
                    updates.UpdateControlAction(idle, keyset, 0, group, c.index);
                } else {
                    control(group, c.index, 0, keyset).SetAction(nullptr);
                }
                return 0;
            });
            // The releases must come at once, in this order, as part of the change itself.
            EXPECT_EQ(takeEvents(), c.letGo);
            // Nothing is left behind: no active mouse action and no pending terminations.
            EXPECT_EQ(io.Services().Mouse().CurrentlyActiveMouseAction(), nullptr);
            EXPECT_EQ(io.Services().Terminations().Size(), 0u);
            // A full second on the master timer must bring nothing more from the action that is
            // gone.
            tick(1.0);
            EXPECT_EQ(takeEvents(), Events{}) << "posted after it was gone";
        }
    }
}

}  // namespace
}  // namespace replaced_action_test
}  // namespace vnl::action_tests
