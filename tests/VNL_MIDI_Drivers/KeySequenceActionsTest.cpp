// Key sequences on the master timer with a manual clock: what each action
// posts on a press, while held and at the release, through the I/O
// processor's event poster into a recording sink.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "VNLCommon/VNL_KeyStrings.h"
#include "VNL_MIDI_Drivers/actions/keys/VNL_Driver4WayKeySequenceAction.h"
#include "VNL_MIDI_Drivers/actions/keys/VNL_DriverButtonKeySequenceAction.h"
#include "VNL_MIDI_Drivers/actions/keys/VNL_DriverEncoderKeySequenceAction.h"
#include "VNL_MIDI_Drivers/actions/keys/VNL_DriverJogKeySequenceAction.h"
#include "VNL_MIDI_Drivers/actions/keys/VNL_DriverKeystrokeElement.h"
#include "VNL_MIDI_Drivers/actions/keys/VNL_DriverShuttleKeySequenceAction.h"
#include "VNL_MIDI_Drivers/core/driver/output/VNL_EventPoster.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverButtonControl.h"
#include "platform/events/RecordingEventSink.h"
#include "tests/VNL_MIDI_Drivers/ModelTestBench.h"

namespace {

namespace keys = vnl::common;
using vnl::events::RecordingEventSink;
using Event = RecordingEventSink::Event;
using vnl::plist::Array;
using vnl::plist::Dict;

constexpr std::uint16_t kA = 0x00;
constexpr std::uint16_t kS = 0x01;
constexpr std::uint16_t kD = 0x02;
// Modifier flags as the archive stores them. The first test maps them to driver bits: shift
// 0x20000 becomes 0x200 and command 0x100000 becomes 0x100.
constexpr std::uint32_t kShiftFlag = 0x20000;
constexpr std::uint32_t kCommandFlag = 0x100000;

// Both the key code and the modifiers are stored as 32-bit integers, the types the action reads.
Dict Keystroke(std::int32_t keyCode, std::int32_t flags = 0) {
    Dict keystroke;
    keystroke.set(keys::VNL_Key_KeyCode, keyCode);
    keystroke.set(keys::VNL_Key_Modifiers, flags);
    return keystroke;
}

Array Keystrokes(std::initializer_list<Dict> strokes) {
    Array array;
    for (const Dict& stroke : strokes) {
        array.emplace_back(stroke);
    }
    return array;
}

// Stores repeat as the integer 1 or 0 rather than a boolean. A step of 1/(1+delay/4) fits every
// row of the step-interval table below: a delay of 4 gives 0.5 and a delay of 36 gives 0.1.
Dict ButtonAction(Array sequence, double delay, bool repeat) {
    Dict action;
    action.set(keys::VNL_Key_ActionType, std::int32_t{0x102});
    action.set(keys::VNL_Key_Delay, delay);
    action.set(keys::VNL_Key_Repeat, std::int32_t{repeat ? 1 : 0});
    action.set(keys::VNL_Key_Sequence, std::move(sequence));
    return action;
}

// One keystroke array per direction under the multi-sequence key. By the tests' expectations, the
// encoder plays the first array for negative values and the second for positive ones, and the
// four-way uses the third and fourth for its second axis.
Dict DirectionsAction(std::int32_t code, std::vector<Array> directions, double delay = 0) {
    Dict action;
    action.set(keys::VNL_Key_ActionType, code);
    action.set(keys::VNL_Key_Delay, delay);
    action.set(keys::VNL_Key_Repeat, std::int32_t{0});
    Array all;
    for (Array& direction : directions) {
        all.emplace_back(std::move(direction));
    }
    action.set(keys::VNL_Key_MultiSequence, std::move(all));
    return action;
}

// Only a key down carries modifiers; every recorded key up has flags 0.
Event Down(std::uint16_t key, std::uint32_t flags = 0) {
    return Event::key(true, key, flags);
}
Event Up(std::uint16_t key) {
    return Event::key(false, key, 0);
}

class KeySequenceActions : public vnl::driver_tests::ModelBench {
  protected:
    // The raw sink pointer is taken before ownership moves into the poster; it stays valid while
    // the I/O processor owns that poster.
    KeySequenceActions() {
        auto recording = std::make_unique<RecordingEventSink>();
        sink = recording.get();
        io.Parts().SetEventPoster(std::make_unique<VNL_EventPoster>(std::move(recording)));
    }

    // The action on a button of its own; the button runs it as the unit's
    // input would.
    template <typename Action>
    Action& attach(const Dict& dictionary) {
        // The action is built straight from the dictionary with this control as its owner, without
        // going through the action creator. Setting a new action destroys the previous one.
        auto action = std::make_unique<Action>(dictionary, &control);
        Action& made = *action;
        control.SetAction(std::move(action));
        return made;
    }
    void press(std::int32_t value = 1, ControlAxis axis = ControlAxis::First) {
        // Calls the action the way the unit's input would, on the given axis with the given value.
        control.Action()->Execute(axis, value, nullptr);
    }
    void release() { press(0); }
    // Clears the sink after reading, so each expectation sees only the events posted since the
    // previous call.
    std::vector<Event> posted() {
        std::vector<Event> events = sink->events();
        sink->clear();
        return events;
    }

    // On the default model's keyset, whose trackball sensitivity the four-way
    // action reads.
    VNL_DriverButtonControl control{
        0, "M1", {.model = owner(), .keyset = owner()->SelectedKeyset()}};
    RecordingEventSink* sink = nullptr;
};

TEST_F(KeySequenceActions, KeystrokesReadTheirKeyAndTheDriversModifierBits) {
    const struct {
        std::int32_t flags;
        std::uint16_t bits;
    } cases[] = {
        {0x100000, 0x100},  {0x20000, 0x200},        {0x80000, 0x800}, {0x40000, 0x1000},
        {0x1E0000, 0x1B00}, {0x10000 | 0x800000, 0},  // caps lock and function only
    };
    // The combined row 0x1E0000 holds the command, 0x80000, 0x40000 and shift flags, so it maps to
    // 0x100|0x800|0x1000|0x200 = 0x1B00.
    for (const auto& c : cases) {
        const auto element = VNL_DriverKeystrokeElement::FromArchive(Keystroke(kS, c.flags));
        ASSERT_TRUE(element);
        EXPECT_EQ(element->KeyCode(), kS);
        EXPECT_EQ(element->ModifierFlags(), c.bits) << std::hex << c.flags;
    }
    // When the modifiers key is absent, the element carries modifier bits of 0.
    Dict noModifiers;
    noModifiers.set(keys::VNL_Key_KeyCode, std::int32_t{kD});
    EXPECT_EQ(VNL_DriverKeystrokeElement::FromArchive(noModifiers)->ModifierFlags(), 0);
}

// A keystroke without a key code is left out rather than played as key 0.
TEST_F(KeySequenceActions, EntriesWithoutAReadableKeyCodeAreSkipped) {
    Dict noKey;
    noKey.set(keys::VNL_Key_Modifiers, std::int32_t{kShiftFlag});
    Dict badKey = Keystroke(0);
    badKey.set(keys::VNL_Key_KeyCode, std::string("A"));
    // Only kS and kD survive. A missing key code, a text key code, 70000 (beyond the 16-bit range
    // of a key code) and an entry that is not a dictionary are all dropped, and the order of the
    // surviving entries is kept.
    Array sequence = Keystrokes({Keystroke(kS), noKey, badKey, Keystroke(70000), Keystroke(kD)});
    sequence.emplace_back(std::string("not a keystroke"));
    const auto read = VNL_DriverKeySequenceAction::UnarchiveKeySequence(&sequence);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].KeyCode(), kS);
    EXPECT_EQ(read[1].KeyCode(), kD);
}

// Negative and NaN delays fall back to the step of delay 0. A huge finite delay takes the step of
// kMaxDelay, and infinity takes 1/120 s.
TEST_F(KeySequenceActions, TheDelayGivesTheStepAndOutOfRangeDelaysTakeTheNearestSensibleOne) {
    const struct {
        double delay;
        double step;
    } cases[] = {
        {0, 1.0},
        {4, 0.5},
        {36, 0.1},
        {-3, 1.0},
        {std::numeric_limits<double>::quiet_NaN(), 1.0},
        {1e9,
         VNL_DriverKeySequenceAction::StepIntervalForDelay(VNL_DriverKeySequenceAction::kMaxDelay)},
        {std::numeric_limits<double>::infinity(), 1.0 / 120.0},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(VNL_DriverKeySequenceAction::StepIntervalForDelay(c.delay), c.step, 1e-9)
            << c.delay;
    }
    // A delay or repeat stored as text is read as if absent: a step of 1.0 s and no repeat.
    Dict unreadable = ButtonAction(Keystrokes({Keystroke(kA)}), 0, false);
    unreadable.set(keys::VNL_Key_Delay, std::string("soon"));
    unreadable.set(keys::VNL_Key_Repeat, std::string("yes"));
    const auto& action = attach<VNL_DriverButtonKeySequenceAction>(unreadable);
    EXPECT_DOUBLE_EQ(action.StepInterval(), 1.0);
    EXPECT_FALSE(action.Repeats());
}

// With a single keystroke that does not repeat, the key stays down with its modifiers; no step
// plays during the 3 s, and the release posts only the key up.
TEST_F(KeySequenceActions, ASingleKeystrokeIsHeldWithItsModifiersUntilTheRelease) {
    attach<VNL_DriverButtonKeySequenceAction>(
        ButtonAction(Keystrokes({Keystroke(kA, kShiftFlag | kCommandFlag)}), 4, false));
    press();
    EXPECT_EQ(posted(), (std::vector{Down(kA, kShiftFlag | kCommandFlag)}));
    runFor(3.0);
    EXPECT_EQ(posted(), std::vector<Event>{});
    release();
    EXPECT_EQ(posted(), std::vector{Up(kA)});
    runFor(1.0);
    EXPECT_EQ(posted(), std::vector<Event>{});
}

// A delay of 4 gives a 0.5 s step: nothing by 0.45 s, a second stroke by 0.55 s, then one stroke
// each further 0.5 s. The release still posts one more key up.
TEST_F(KeySequenceActions, ARepeatingKeystrokeTypesEveryStepWhileHeld) {
    attach<VNL_DriverButtonKeySequenceAction>(ButtonAction(Keystrokes({Keystroke(kA)}), 4, true));
    press();
    EXPECT_EQ(posted(), (std::vector{Down(kA), Up(kA)}));
    runFor(0.45);
    EXPECT_EQ(posted(), std::vector<Event>{});
    runFor(0.1);
    EXPECT_EQ(posted(), (std::vector{Down(kA), Up(kA)}));
    runFor(0.5);
    EXPECT_EQ(posted(), (std::vector{Down(kA), Up(kA)}));
    release();
    EXPECT_EQ(posted(), std::vector{Up(kA)});
    runFor(1.0);
    EXPECT_EQ(posted(), std::vector<Event>{});
}

// A delay of 0 gives a 1 s step, so the three strokes fall at 0 s, 1 s and 2 s, and nothing
// follows the last one. On the second press, releasing before the first step stops the sequence
// after its first stroke.
TEST_F(KeySequenceActions, ASequencePlaysOneKeystrokePerStepAndStopsAtItsEndOrAtTheRelease) {
    const Array three = Keystrokes({Keystroke(kA), Keystroke(kS), Keystroke(kD)});
    attach<VNL_DriverButtonKeySequenceAction>(ButtonAction(three, 0, false));
    press();
    EXPECT_EQ(posted(), (std::vector{Down(kA), Up(kA)}));
    runFor(1.0);
    EXPECT_EQ(posted(), (std::vector{Down(kS), Up(kS)}));
    runFor(1.0);
    EXPECT_EQ(posted(), (std::vector{Down(kD), Up(kD)}));
    runFor(3.0);
    EXPECT_EQ(posted(), std::vector<Event>{});
    release();

    press();
    EXPECT_EQ(posted(), (std::vector{Down(kA), Up(kA)}));
    release();
    runFor(3.0);
    EXPECT_EQ(posted(), std::vector<Event>{});
}

// A delay of 36 gives a 0.1 s step. Over 0.35 s, the press plays A and the steps at 0.1 s, 0.2 s
// and 0.3 s play S, A, S: four strokes in all.
TEST_F(KeySequenceActions, ARepeatingSequenceWrapsAroundUntilTheRelease) {
    const Array two = Keystrokes({Keystroke(kA), Keystroke(kS)});
    attach<VNL_DriverButtonKeySequenceAction>(ButtonAction(two, 36, true));
    press();
    runFor(0.35);
    EXPECT_EQ(posted(), (std::vector{Down(kA), Up(kA), Down(kS), Up(kS), Down(kA), Up(kA), Down(kS),
                                     Up(kS)}));
    release();
    runFor(1.0);
    EXPECT_EQ(posted(), std::vector<Event>{});
}

// However large the delay, a context moves at most one keystroke per tick.
TEST_F(KeySequenceActions, StepsFallOnMasterTimerTicks) {
    const Array three = Keystrokes({Keystroke(kA), Keystroke(kS), Keystroke(kD)});
    attach<VNL_DriverButtonKeySequenceAction>(ButtonAction(three, 1e6, true));
    press();
    // Drops the first stroke, posted at the press, so only the step caused by the tick is checked.
    posted();
    advance(1.0);
    tick();
    EXPECT_EQ(posted(), (std::vector{Down(kS), Up(kS)}));
}

// With the processor settled, the timer ticks for the steps of a playing
// sequence and sleeps through a held key, which has none.
TEST_F(KeySequenceActions, TheTimerTicksForASequencesStepsButNotForAHeldKey) {
    // Marks the handshake as done so the processor settles into its own periodic check. The ticks
    // measured below then come only from that check and from the sequence's steps.
    io.Handshake().SetIdentityConfirmed(true);
    io.Handshake().SetHostModeSent(true);
    runFor(1.0);
    auto untilNextTick = [&] {
        return std::chrono::duration<double>(*timer.NextTick() - clock.now()).count();
    };
    attach<VNL_DriverButtonKeySequenceAction>(ButtonAction(Keystrokes({Keystroke(kA)}), 4, false));
    // The next tick as the processor alone schedules it; holding a single non-repeating key must
    // leave it unchanged.
    const auto processorsCheck = timer.NextTick();
    press();
    EXPECT_EQ(timer.NextTick(), processorsCheck) << "a held key adds no tick";
    release();
    posted();

    constexpr double kDelay = 36;
    attach<VNL_DriverButtonKeySequenceAction>(
        ButtonAction(Keystrokes({Keystroke(kA), Keystroke(kS)}), kDelay, false));
    press();
    // The first step must be due within one step interval plus one master timer period.
    EXPECT_LE(untilNextTick(), VNL_DriverKeySequenceAction::StepIntervalForDelay(kDelay) +
                                   VNLMasterTimer::kDriverPeriod);
    // After one step, both strokes are posted: A at the press and S at the step.
    runFor(VNL_DriverKeySequenceAction::StepIntervalForDelay(kDelay));
    EXPECT_EQ(posted(), (std::vector{Down(kA), Up(kA), Down(kS), Up(kS)}));
}

// Stored models are built off the executor that walks the master timer's
// clients: an action joins them only when it first plays, and leaves with it.
TEST_F(KeySequenceActions, AnActionJoinsTheMasterTimerWhenItFirstPlays) {
    // Attaching the action does not add a client; the first press adds one, and destroying the
    // action through SetAction(nullptr) removes it.
    const std::size_t before = timer.ClientCount();
    attach<VNL_DriverButtonKeySequenceAction>(
        ButtonAction(Keystrokes({Keystroke(kA), Keystroke(kS)}), 0, false));
    EXPECT_EQ(timer.ClientCount(), before);
    press();
    EXPECT_EQ(timer.ClientCount(), before + 1);
    control.SetAction(nullptr);
    EXPECT_EQ(timer.ClientCount(), before);
}

// Each press registers exactly one terminator, and running the queue ends every context. A held
// key, repeating or not, posts its key up. A repeating two-stroke sequence posts nothing, because
// each of its strokes has already released its key. After termination, neither time passing nor
// the release posts anything.
TEST_F(KeySequenceActions, AnyHeldKeyOrRunningSequenceEndsAtTheTerminationQueuesRun) {
    struct Case {
        Array sequence;
        bool repeat;
        std::vector<Event> atTermination;
    };
    const Case cases[] = {
        {Keystrokes({Keystroke(kA)}), false, {Up(kA)}},
        {Keystrokes({Keystroke(kA)}), true, {Up(kA)}},
        {Keystrokes({Keystroke(kA), Keystroke(kS)}), true, {}},
    };
    for (const Case& c : cases) {
        auto& action =
            attach<VNL_DriverButtonKeySequenceAction>(ButtonAction(c.sequence, 4, c.repeat));
        press();
        EXPECT_EQ(io.Services().Terminations().Size(), 1u);
        posted();
        io.Services().Terminations().RunTerminator();
        EXPECT_EQ(posted(), c.atTermination);
        EXPECT_EQ(io.Services().Terminations().Size(), 0u);
        EXPECT_EQ(action.ContextCount(), 0u);
        runFor(2.0);
        release();
        EXPECT_EQ(posted(), std::vector<Event>{});
    }
    // Destroying the last action leaves no terminator queued.
    control.SetAction(nullptr);
    EXPECT_EQ(io.Services().Terminations().Size(), 0u);
}

// Ends as at the termination queue's run, since no release reaches it later.
TEST_F(KeySequenceActions, AnActionDestroyedWhilePlayingEndsAndPostsNothingMore) {
    // Destroying a playing action posts the held key's up once, removes its terminator, and stops
    // any later step.
    attach<VNL_DriverButtonKeySequenceAction>(ButtonAction(Keystrokes({Keystroke(kA)}), 4, true));
    press();
    posted();
    control.SetAction(nullptr);
    EXPECT_EQ(posted(), std::vector<Event>{Up(kA)});
    EXPECT_EQ(io.Services().Terminations().Size(), 0u);
    runFor(1.0);
    EXPECT_EQ(posted(), std::vector<Event>{});
}

// Each non-zero value starts its own context with its key held down: -3 picks the first direction,
// while 1 and 2 pick the second. The closing zero releases all of them in the order they started.
TEST_F(KeySequenceActions, EncoderEventsPickTheirDirectionAndTheClosingZeroEndsThemAll) {
    auto& action = attach<VNL_DriverEncoderKeySequenceAction>(
        DirectionsAction(0x202, {Keystrokes({Keystroke(kA)}), Keystrokes({Keystroke(kS)})}));
    press(-3);
    press(1);
    press(2);
    EXPECT_EQ(posted(), (std::vector{Down(kA), Down(kS), Down(kS)}));
    EXPECT_EQ(action.ContextCount(), 3u);
    press(0);
    EXPECT_EQ(posted(), (std::vector{Up(kA), Up(kS), Up(kS)}));
    EXPECT_EQ(action.ContextCount(), 0u);
}

// Past kMaxContexts, each further event is dropped and counted rather than started. The sink is
// not cleared here, so the closing zero leaves one down and one up for each kept context.
TEST_F(KeySequenceActions, ALongTurnWithoutAClosingZeroIsBounded) {
    auto& action = attach<VNL_DriverEncoderKeySequenceAction>(
        DirectionsAction(0x202, {Keystrokes({Keystroke(kA)}), Keystrokes({Keystroke(kS)})}));
    for (std::size_t i = 0; i < VNL_DriverKeySequenceAction::kMaxContexts + 10; ++i) {
        press(1);
    }
    EXPECT_EQ(action.ContextCount(), VNL_DriverKeySequenceAction::kMaxContexts);
    EXPECT_EQ(action.DroppedEvents(), 10u);
    press(0);
    EXPECT_EQ(sink->events().size(), 2 * VNL_DriverKeySequenceAction::kMaxContexts);
}

// Ten values 0.02 s apart, 0.18 s in all, start only one sequence, yet the last value is still
// stored. The zero releases at once, and after a full second a negative value starts the first
// direction.
TEST_F(KeySequenceActions, TheJogStartsAtMostOneSequencePerStepButItsZeroAlwaysPasses) {
    auto& action = attach<VNL_DriverJogKeySequenceAction>(
        DirectionsAction(0x502, {Keystrokes({Keystroke(kA)}), Keystrokes({Keystroke(kS)})}));
    for (int i = 0; i < 10; ++i) {
        press(1);
        advance(0.02);
    }
    EXPECT_EQ(posted(), std::vector{Down(kS)});
    EXPECT_EQ(action.LastValue(), 1);
    press(0);
    EXPECT_EQ(posted(), std::vector{Up(kS)});
    advance(1.0);
    press(-1);
    EXPECT_EQ(posted(), std::vector{Down(kA)});
}

// By the expectations, a rise in position plays the second direction and a fall plays the first: 0
// to 2 and 2 to 4 play S, and 4 to 3 plays A. A return to 0 and a repeat of the same position both
// start the third sequence, but only the return to 0 also releases every held key. The third
// sequence's second stroke would fall on a later step, so it is not posted.
TEST_F(KeySequenceActions, TheShuttlePlaysByTheChangeOfItsPosition) {
    attach<VNL_DriverShuttleKeySequenceAction>(
        DirectionsAction(0x402, {Keystrokes({Keystroke(kA)}), Keystrokes({Keystroke(kS)}),
                                 Keystrokes({Keystroke(kD), Keystroke(kA)})}));
    press(2);
    press(4);
    press(3);
    EXPECT_EQ(posted(), (std::vector{Down(kS), Down(kS), Down(kA)}));
    press(0);
    EXPECT_EQ(posted(), (std::vector{Down(kD), Up(kD), Up(kS), Up(kS), Up(kA)}));
    press(5);
    press(5);
    EXPECT_EQ(posted(), (std::vector{Down(kS), Down(kD), Up(kD)}));
}

// The clock is advanced first so the first movement is not too soon. A negative value on the
// second axis plays the third direction and a positive one the fourth. The first-axis movement
// straight after is dropped, and the last value stays -2. The zero on the second axis passes
// without waiting, and 0.5 s later a new movement is accepted.
TEST_F(KeySequenceActions, TheFourWayPicksByAxisAndDropsMovementsSoonerThanTheSensitivityAllows) {
    auto& action = attach<VNL_Driver4WayKeySequenceAction>(DirectionsAction(
        0x302, {Keystrokes({Keystroke(kA)}), Keystrokes({Keystroke(kS)}),
                Keystrokes({Keystroke(kD)}), Keystrokes({Keystroke(kA, kShiftFlag)})}));
    advance(1.0);
    press(-2, ControlAxis::Second);
    EXPECT_EQ(posted(), std::vector{Down(kD)});
    press(3, ControlAxis::First);
    EXPECT_EQ(posted(), std::vector<Event>{});
    EXPECT_EQ(action.LastValue(), -2);
    press(0, ControlAxis::Second);
    EXPECT_EQ(posted(), std::vector{Up(kD)});
    advance(0.5);
    press(1, ControlAxis::Second);
    EXPECT_EQ(posted(), std::vector{Down(kA, kShiftFlag)});
}

}  // namespace
