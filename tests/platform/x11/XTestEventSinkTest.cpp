// The XTEST backend against a private Xvfb, observed by a separate X client.

// GoogleTest before any X header: X defines macros (None, Bool) that clash.
#include <gtest/gtest.h>

#include "platform/x11/XTestEventSink.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "XEventRecorder.h"
#include "platform/events/VirtualKeyTable.h"
#include "platform/log/Log.h"
#include "tests/fixtures/servers/XvfbServer.h"
#include "tests/support/Occurrences.h"

namespace vnl::x11 {
namespace {

using events::kCommandFlag;
using events::kControlFlag;
using events::kOptionFlag;
using events::kShiftFlag;
using events::ModifierFlags;
using events::Point;
using events::VirtualKeyTable;
using test::XEventRecorder;
using vnl::test::XvfbServer;
using vnl::test_support::occurrences;
using Seen = XEventRecorder::Seen;

constexpr std::uint16_t kKeyA = 0x00;
constexpr std::uint16_t kKeyB = 0x0B;
constexpr std::uint16_t kKeyCommand = 0x37;
constexpr std::uint16_t kKeyShift = 0x38;
constexpr std::uint16_t kKeyF13 = 0x69;
constexpr std::uint16_t kKeyFunction = 0x3F;  // the fn key: no X counterpart

// The four modifier bits the sink's flags map onto; masking with them keeps any other state bits,
// such as Lock or the button masks, out of the comparisons.
constexpr unsigned int kModifierStateMask = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;

// Only the event type and keysym, so whole sequences can be compared without timestamps or state;
// the defaulted == lets EXPECT_EQ compare vectors of them.
struct KeyStroke {
    int type;
    KeySym keysym;
    bool operator==(const KeyStroke&) const = default;
};

// Keeps the key presses and releases in the order received and drops pointer events, so the tests
// with mouse calls can check the keys alone.
std::vector<KeyStroke> keyStrokes(const std::vector<Seen>& seen) {
    std::vector<KeyStroke> strokes;
    for (const Seen& event : seen) {
        if (event.type == KeyPress || event.type == KeyRelease) {
            strokes.push_back({event.type, event.keysym});
        }
    }
    return strokes;
}

class XTestEventSinkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Skipping here also stops the test body; the ASSERTs below stop it when the server or the
        // recorder fails to come up.
        if (!XvfbServer::available()) {
            GTEST_SKIP() << "Xvfb is not installed";
        }
        server_ = std::make_unique<XvfbServer>();
        ASSERT_FALSE(server_->display().empty()) << "Xvfb did not start";
        recorder_ = std::make_unique<XEventRecorder>(server_->display());
        ASSERT_TRUE(recorder_->ok());
        sink_ = std::make_unique<XTestEventSink>(server_->display());
    }

    // What the window has received of everything the sink has sent: the
    // sink does not wait for the server, the recorder's connection is
    // served in no fixed order beside it.
    std::vector<Seen> received() {
        sink_->sync();
        // Each call returns only what arrived since the last one: the tests call received()
        // between steps and expect just the newest strokes.
        return recorder_->take();
    }

    // Checks nothing is left down, both as the recorder tracks keycodes and in the pointer's
    // state: no modifier and no button 1.
    void expectNothingHeld() {
        EXPECT_TRUE(recorder_->keycodesDown().empty());
        EXPECT_EQ(recorder_->pointer().state & (kModifierStateMask | Button1Mask), 0u);
    }

    std::unique_ptr<XvfbServer> server_;
    std::unique_ptr<XEventRecorder> recorder_;
    std::unique_ptr<XTestEventSink> sink_;
};

TEST_F(XTestEventSinkTest, KeyCarriesEveryModifierCombinationAndReleasesThemAll) {
    struct Modifier {
        ModifierFlags flag;
        KeySym keysym;
        unsigned int state;
    };
    // Command is typed as Control_L and Control as Super_L (Mod4); the presses follow this table's
    // order.
    const Modifier modifiers[] = {{kCommandFlag, XK_Control_L, ControlMask},
                                  {kShiftFlag, XK_Shift_L, ShiftMask},
                                  {kOptionFlag, XK_Alt_L, Mod1Mask},
                                  {kControlFlag, XK_Super_L, Mod4Mask}};
    // Each of the 16 values picks a subset of the four modifiers, bit i standing for modifiers[i].
    // For example, 5 sets bits 0 and 2: Control_L and Alt_L go down, then a goes down and up, then
    // Alt_L and Control_L go up, and a's state is ControlMask | Mod1Mask.
    for (unsigned int combination = 0; combination < 16; ++combination) {
        SCOPED_TRACE("combination " + std::to_string(combination));
        ModifierFlags flags = 0;
        unsigned int state = 0;
        std::vector<KeyStroke> expected;
        for (unsigned int i = 0; i < 4; ++i) {
            if (combination & (1u << i)) {
                flags |= modifiers[i].flag;
                state |= modifiers[i].state;
                expected.push_back({KeyPress, modifiers[i].keysym});
            }
        }
        // The modifiers stay down until the key is up, as a typist holds them.
        expected.push_back({KeyPress, XK_a});
        expected.push_back({KeyRelease, XK_a});
        // The releases run in reverse order; i is an int so that the loop can stop below 0.
        for (int i = 3; i >= 0; --i) {
            if (combination & (1u << i)) {
                expected.push_back({KeyRelease, modifiers[i].keysym});
            }
        }

        sink_->keyDown(kKeyA, flags);
        // A keyUp with no flags still lets go of the modifiers its keyDown pressed.
        sink_->keyUp(kKeyA, 0);
        std::vector<Seen> seen = received();

        EXPECT_EQ(keyStrokes(seen), expected);
        // Only a's events are checked: each modifier's own event carries the state from before it,
        // which changes from one to the next.
        for (const Seen& event : seen) {
            if (event.keysym == XK_a) {
                EXPECT_EQ(event.state & kModifierStateMask, state);
            }
        }
        expectNothingHeld();
    }
}

TEST_F(XTestEventSinkTest, EveryTableKeyTypesItsKeysymAndF13IsBoundOnlyWhileNeeded) {
    // F13 must have no keycode to start with, so the sink has to bind it to type it, and the end
    // of the test can see that binding undone.
    ASSERT_EQ(XKeysymToKeycode(recorder_->display(), XK_F13), 0)
        << "this test expects a keymap without F13";
    // Every table entry, pressed and released with no flags, must give exactly its keysym's press
    // and release.
    for (const VirtualKeyTable::Entry& entry : VirtualKeyTable::entries()) {
        SCOPED_TRACE("key code " + std::to_string(entry.keyCode));
        sink_->keyDown(entry.keyCode, 0);
        sink_->keyUp(entry.keyCode, 0);
        std::vector<KeyStroke> expected = {{KeyPress, entry.keysym}, {KeyRelease, entry.keysym}};
        EXPECT_EQ(keyStrokes(received()), expected);
    }
    // A held F13 keeps its binding until the key is up.
    sink_->keyDown(kKeyF13, kShiftFlag);
    std::vector<KeyStroke> down = keyStrokes(received());
    // Shift goes down before the key, so F13 is the second stroke.
    EXPECT_EQ(down[1], (KeyStroke{KeyPress, XK_F13}));
    sink_->keyUp(kKeyF13, 0);
    // The key comes up before the Shift it went down with.
    EXPECT_EQ(keyStrokes(received()),
              (std::vector<KeyStroke>{{KeyRelease, XK_F13}, {KeyRelease, XK_Shift_L}}));
    expectNothingHeld();

    // Destroying the sink is what undoes the F13 binding.
    sink_.reset();
    recorder_->take();  // reads the keymap change (closing waited for the server)
    EXPECT_EQ(XKeysymToKeycode(recorder_->display(), XK_F13), 0) << "binding not restored";
}

// A layout switch or xmodmap while the driver runs: the sink reads the keymap
// again and types the same keysym through another keycode.
TEST_F(XTestEventSinkTest, AKeyRemappedByAnotherClientStillTypesItsKeysym) {
    // A first keystroke makes the sink read the keymap before another client changes it;
    // received() throws those strokes away.
    sink_->keyDown(kKeyA, 0);
    sink_->keyUp(kKeyA, 0);
    received();
    Display* other = recorder_->display();
    const KeyCode keycode = XKeysymToKeycode(other, XK_a);
    KeySym b = XK_b;
    // Binds the keycode that typed a to b, one keysym for that one keycode, so the sink's
    // remembered keycode for a no longer types a.
    XChangeKeyboardMapping(other, keycode, 1, &b, 1);
    XSync(other, False);

    sink_->keyDown(kKeyA, 0);
    sink_->keyUp(kKeyA, 0);
    EXPECT_EQ(keyStrokes(received()),
              (std::vector<KeyStroke>{{KeyPress, XK_a}, {KeyRelease, XK_a}}));
}

TEST_F(XTestEventSinkTest, PointerMovesToTheRoundedPoint) {
    // 100.4 rounds down to 100 and 200.6 up to 201; the recorder, the server's pointer and the
    // sink must all agree.
    sink_->mouseMove({100.4, 200.6}, 0);
    std::vector<Seen> seen = received();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().type, MotionNotify);
    EXPECT_EQ(seen.back().x, 100);
    EXPECT_EQ(seen.back().y, 201);
    XEventRecorder::Pointer pointer = recorder_->pointer();
    EXPECT_EQ(pointer.x, 100);
    EXPECT_EQ(pointer.y, 201);
    EXPECT_EQ(sink_->pointerPosition(), (Point{100, 201}));
}

TEST_F(XTestEventSinkTest, ClickAndDragReachTheWindowWithTheirModifiers) {
    // Shift and Command also send key events, which are filtered out below.
    sink_->mouseDown({10, 20}, kShiftFlag);
    sink_->mouseDrag({30, 40}, kCommandFlag);
    sink_->mouseUp({50, 60}, 0);
    std::vector<Seen> seen = received();

    std::vector<Seen> pointerEvents;
    for (const Seen& event : seen) {
        if (event.type != KeyPress && event.type != KeyRelease) {
            pointerEvents.push_back(event);
        }
    }
    // Each event first moves the pointer to its point.
    ASSERT_EQ(pointerEvents.size(), 5u);
    EXPECT_EQ(pointerEvents[0].type, MotionNotify);
    EXPECT_EQ(pointerEvents[1].type, ButtonPress);
    EXPECT_EQ(pointerEvents[1].button, 1u);
    EXPECT_EQ(pointerEvents[1].x, 10);
    EXPECT_EQ(pointerEvents[1].y, 20);
    EXPECT_EQ(pointerEvents[1].state & kModifierStateMask, static_cast<unsigned>(ShiftMask));
    EXPECT_EQ(pointerEvents[2].type, MotionNotify);
    EXPECT_EQ(pointerEvents[2].x, 30);
    EXPECT_EQ(pointerEvents[2].y, 40);
    EXPECT_EQ(pointerEvents[2].state & (kModifierStateMask | Button1Mask),
              static_cast<unsigned>(ControlMask | Button1Mask));
    EXPECT_EQ(pointerEvents[3].type, MotionNotify);
    EXPECT_EQ(pointerEvents[4].type, ButtonRelease);
    EXPECT_EQ(pointerEvents[4].x, 50);
    EXPECT_EQ(pointerEvents[4].y, 60);
    // A release carries the state from before it, so Button1Mask still shows, while the modifiers
    // are already up because mouseUp had no flags.
    EXPECT_EQ(pointerEvents[4].state & (kModifierStateMask | Button1Mask),
              static_cast<unsigned>(Button1Mask));
    expectNothingHeld();
}

// Where the user left the pointer: a press there moves nothing, and a drag
// by an offset lands that far from it, unstretched by pointer acceleration.
TEST_F(XTestEventSinkTest, AClickAndADragAtThePointerStartWhereItStands) {
    // Puts the pointer at (300, 200); received() drops that motion so only the steps below are
    // counted.
    sink_->mouseMove({300, 200}, 0);
    received();
    sink_->mouseDownHere(kShiftFlag);
    sink_->mouseMoveBy(25, -12, 0);
    sink_->mouseMoveBy(-5, 2, 0);
    sink_->mouseUpHere(0);
    std::vector<Seen> pointerEvents;
    for (const Seen& event : received()) {
        if (event.type != KeyPress && event.type != KeyRelease) {
            pointerEvents.push_back(event);
        }
    }
    // Four, not six: the press and the release at the pointer send no motion first. The offsets
    // add up from (300, 200): 25 and -12 give (325, 188), then -5 and 2 give (320, 190).
    ASSERT_EQ(pointerEvents.size(), 4u);
    EXPECT_EQ(pointerEvents[0].type, ButtonPress);
    EXPECT_EQ(std::pair(pointerEvents[0].x, pointerEvents[0].y), std::pair(300, 200));
    EXPECT_EQ(pointerEvents[0].state & kModifierStateMask, static_cast<unsigned>(ShiftMask));
    EXPECT_EQ(pointerEvents[1].type, MotionNotify);
    EXPECT_EQ(std::pair(pointerEvents[1].x, pointerEvents[1].y), std::pair(325, 188));
    EXPECT_EQ(pointerEvents[1].state & Button1Mask, static_cast<unsigned>(Button1Mask));
    EXPECT_EQ(std::pair(pointerEvents[2].x, pointerEvents[2].y), std::pair(320, 190));
    EXPECT_EQ(pointerEvents[3].type, ButtonRelease);
    EXPECT_EQ(std::pair(pointerEvents[3].x, pointerEvents[3].y), std::pair(320, 190));
    expectNothingHeld();
}

// The cases show ten pixels to a wheel click: button 4 for positive vertical, 5 for negative, 6
// for positive horizontal, 7 for negative. Leftovers carry over to the next call and are kept
// apart for each direction: after 3 and 6 up the 9 wait; -9 does not cancel them; 10 more makes
// 19, one click with 9 left; 1 more makes a click; -1 joins the -9 for a click down.
TEST_F(XTestEventSinkTest, ScrollPixelsBecomeWheelClicks) {
    struct Case {
        std::int32_t vertical;
        std::int32_t horizontal;
        std::vector<unsigned int> buttons;
    };
    const Case cases[] = {
        {25, 0, {4, 4}},  // 5 pixels left over
        {5, 0, {4}},      // the rest makes a click
        {-10, 0, {5}},   {0, 10, {6}}, {0, -30, {7, 7, 7}},
        {3, -3, {}},     {6, 0, {}},  // 3 + 6 = 9: not yet
        {-9, 0, {}},                  // kept apart from the 9 up
        {10, 0, {4}},                 // 19 up: one click, 9 left over
        {1, 0, {4}},                  // the rest adds up
        {-1, 0, {5}},                 // so does the rest the other way
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.vertical) + ", " + std::to_string(c.horizontal));
        sink_->scroll(c.vertical, c.horizontal);
        std::vector<unsigned int> presses;
        std::size_t releases = 0;
        for (const Seen& event : received()) {
            if (event.type == ButtonPress) {
                presses.push_back(event.button);
            } else if (event.type == ButtonRelease) {
                ++releases;
            }
        }
        EXPECT_EQ(presses, c.buttons);
        // Each click is a press followed by a release.
        EXPECT_EQ(releases, c.buttons.size());
    }
}

TEST_F(XTestEventSinkTest, ModifierKeyPressedByTheCallerStaysDownUntilItsKeyUp) {
    // The caller presses the Command key itself; mouse calls carrying the Command flag then press
    // no second Control_L, and a mouseDown without flags does not lift it.
    sink_->keyDown(kKeyCommand, kCommandFlag);
    sink_->mouseDown({5, 5}, 0);
    sink_->mouseDrag({8, 5}, kCommandFlag);
    sink_->mouseUp({8, 5}, kCommandFlag);
    std::vector<Seen> seen = received();
    EXPECT_EQ(keyStrokes(seen), (std::vector<KeyStroke>{{KeyPress, XK_Control_L}}));
    for (const Seen& event : seen) {
        if (event.type == ButtonPress || event.type == ButtonRelease) {
            // Every press and release shows Control, even for the mouseDown made with no flags.
            EXPECT_EQ(event.state & kModifierStateMask, static_cast<unsigned>(ControlMask));
        }
    }
    sink_->keyUp(kKeyCommand, 0);
    EXPECT_EQ(keyStrokes(received()), (std::vector<KeyStroke>{{KeyRelease, XK_Control_L}}));
    expectNothingHeld();
}

TEST_F(XTestEventSinkTest, AModifierSharedByHeldKeysGoesUpWithTheLastOfThem) {
    sink_->keyDown(kKeyA, kShiftFlag);
    // Shift is already down for a, so b adds only Control_L.
    sink_->keyDown(kKeyB, kShiftFlag | kCommandFlag);
    // Shift stays down while b, which also went down with it, is held.
    sink_->keyUp(kKeyA, kShiftFlag);
    // A move with no flags lifts none of the modifiers held keys still need; the pointer query
    // after sync shows Shift and Control still down.
    sink_->mouseMove({3, 3}, 0);
    sink_->sync();
    EXPECT_EQ(recorder_->pointer().state & kModifierStateMask,
              static_cast<unsigned>(ShiftMask | ControlMask));
    sink_->keyUp(kKeyB, kShiftFlag | kCommandFlag);
    // b's release then lifts Control_L and Shift_L, in reverse of the order they went down.
    EXPECT_EQ(keyStrokes(received()), (std::vector<KeyStroke>{{KeyPress, XK_Shift_L},
                                                              {KeyPress, XK_a},
                                                              {KeyPress, XK_Control_L},
                                                              {KeyPress, XK_b},
                                                              {KeyRelease, XK_a},
                                                              {KeyRelease, XK_b},
                                                              {KeyRelease, XK_Control_L},
                                                              {KeyRelease, XK_Shift_L}}));
    expectNothingHeld();
}

// The server's autorepeat starts after 660 ms; a key held by the surface is
// one press however long it is held.
TEST_F(XTestEventSinkTest, HeldKeyDoesNotRepeatAndItsRepeatSettingComesBack) {
    sink_->keyDown(kKeyA, 0);
    // Longer than the server's autorepeat delay, so a key left to repeat would show extra press
    // and release pairs.
    std::this_thread::sleep_for(std::chrono::milliseconds(900));
    sink_->keyUp(kKeyA, 0);
    EXPECT_EQ(keyStrokes(received()),
              (std::vector<KeyStroke>{{KeyPress, XK_a}, {KeyRelease, XK_a}}));

    XKeyboardState state;
    XGetKeyboardControl(recorder_->display(), &state);
    KeyCode keycode = XKeysymToKeycode(recorder_->display(), XK_a);
    // auto_repeats holds one bit per keycode: byte keycode / 8, bit keycode % 8; keycode 38, for
    // example, would be bit 6 of byte 4.
    EXPECT_TRUE((state.auto_repeats[keycode / 8] >> (keycode % 8)) & 1);
}

// The sink remembers the settings; what another client changes meanwhile
// (xset r off, xset -r KEY) holds from the next press on.
TEST_F(XTestEventSinkTest, RepeatSettingsChangedByAnotherClientAreFollowed) {
    // The steps run in order on the same server, each starting from the settings the step before
    // left behind.
    Display* other = recorder_->display();
    const KeyCode keycode = XKeysymToKeycode(other, XK_a);
    struct Step {
        const char* change;
        unsigned long mask;  // nothing changed when 0
        bool perKey;         // the change names the key
        int mode;
        // The key's own setting while the sink holds it, and after.
        bool repeatsWhileHeld;
        bool repeatsAfterwards;
    };
    // The key's own bit is read while the sink holds the key and after its release; the sink
    // clears it while holding, except under global off, when it leaves it as it is.
    const Step steps[] = {
        {"as the server started", 0, false, 0, false, true},
        {"key's own off", KBKey | KBAutoRepeatMode, true, AutoRepeatModeOff, false, false},
        {"key's own on", KBKey | KBAutoRepeatMode, true, AutoRepeatModeOn, false, true},
        // Nothing repeats: the key's own setting is left alone.
        {"global off", KBAutoRepeatMode, false, AutoRepeatModeOff, true, true},
        {"global on", KBAutoRepeatMode, false, AutoRepeatModeOn, false, true},
    };
    auto keyRepeats = [&] {
        XKeyboardState state;
        XGetKeyboardControl(other, &state);
        return ((state.auto_repeats[keycode / 8] >> (keycode % 8)) & 1) != 0;
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.change);
        if (step.mask != 0) {
            XKeyboardControl control{};
            // The key field counts only when KBKey is in the mask; the global steps leave it 0.
            control.key = step.perKey ? keycode : 0;
            control.auto_repeat_mode = step.mode;
            XChangeKeyboardControl(other, step.mask, &control);
            XSync(other, False);
        }
        sink_->keyDown(kKeyA, 0);
        sink_->sync();
        EXPECT_EQ(keyRepeats(), step.repeatsWhileHeld);
        sink_->keyUp(kKeyA, 0);
        sink_->sync();
        EXPECT_EQ(keyRepeats(), step.repeatsAfterwards);
    }
}

TEST_F(XTestEventSinkTest, DestroyingTheSinkReleasesWhatItStillHolds) {
    // Shift is pressed with the Shift flag, yet only three keycodes end up down, so the Shift key
    // and its flag share one Shift_L.
    sink_->keyDown(kKeyShift, kShiftFlag);
    sink_->keyDown(kKeyA, kCommandFlag);
    sink_->mouseDown({40, 40}, 0);
    received();
    // Shift, A and the Control that A went down with.
    EXPECT_EQ(recorder_->keycodesDown().size(), 3u);
    sink_.reset();
    // expectNothingHeld covers button 1 as well, so the mouseDown's button must be released too.
    expectNothingHeld();
}

TEST_F(XTestEventSinkTest, KeyWithoutAnXKeyIsDroppedAndReportedOnce) {
    log::Capture capture;
    // Neither call types anything, not even the Shift of the second call, and all three calls
    // together log the key once.
    sink_->keyDown(kKeyFunction, 0);
    sink_->keyDown(kKeyFunction, kShiftFlag);
    sink_->keyUp(kKeyFunction, 0);
    EXPECT_TRUE(keyStrokes(received()).empty());
    EXPECT_EQ(occurrences(capture.all(), "key code 0x3f"), 1u) << capture.all();
    expectNothingHeld();
}

TEST_F(XTestEventSinkTest, LostServerDropsEventsAndTheCallerCarriesOn) {
    sink_->keyDown(kKeyA, 0);
    // The capture starts after the first keyDown, so only what the lost connection causes is
    // counted.
    recorder_.reset();  // its own connection would end the process
    log::Capture capture;
    server_->stop();

    // Each of these calls must return once the server is gone, and the loss must be logged only
    // once across them and the sink's destruction.
    sink_->keyUp(kKeyA, 0);
    sink_->mouseMove({1, 1}, kShiftFlag);
    sink_->scroll(100, 100);
    EXPECT_EQ(sink_->pointerPosition(), std::nullopt);
    sink_.reset();
    EXPECT_EQ(occurrences(capture.all(), "lost the connection to the X display"), 1u)
        << capture.all();
}

TEST(XTestEventSinkWithoutDisplay, LogsOnceAndDropsEvents) {
    struct Case {
        const char* display;
        const char* logged;
    };
    // The empty name falls back on DISPLAY, which is unset below for every case.
    const Case cases[] = {{":4093", "cannot open the X display \":4093\""},
                          {"", "DISPLAY is not set"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display);
        unsetenv("DISPLAY");
        log::Capture capture;
        {
            XTestEventSink sink(c.display);
            sink.keyDown(kKeyA, kCommandFlag);
            sink.keyUp(kKeyA, 0);
            sink.mouseDown({1, 2}, 0);
            sink.mouseUp({1, 2}, 0);
            sink.scroll(30, 30);
            EXPECT_EQ(sink.pointerPosition(), std::nullopt);
        }
        EXPECT_EQ(occurrences(capture.all(), c.logged), 1u) << capture.all();
        // Across six dropped calls, "events:" appears only once.
        EXPECT_EQ(occurrences(capture.all(), "events:"), 1u) << capture.all();
    }
}

}  // namespace
}  // namespace vnl::x11
