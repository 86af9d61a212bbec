// A key-sequence action along the whole road: midi-server loads the driver
// plug-in, the driver connects to the unit simulator and reads a stored keyset
// whose M5 key types Shift+A and whose M4 key repeats B while held (M3 types
// C, to learn when the model is in place, and M2 types D, to learn that the
// keys pressed before it were handled); the simulator presses the keys and an
// X client on a private Xvfb receives the key events the driver posted
// through XTest.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "VNLCommon/VNL_KeyStrings.h"
#include "platform/midi/ServerControl.h"
#include "platform/plist/Value.h"
#include "tests/VNL_MIDI_Drivers/actions/MidiServerWorld.h"
#include "tests/fixtures/Bounds.h"
#include "tests/fixtures/servers/XvfbServer.h"
#include "tests/fixtures/unit_simulator/UnitSimulator.h"
#include "tests/support/DetachedChildren.h"

namespace vnl::driver_tests {
namespace {

// Before the X headers, whose Status macro hides the MIDI service's.
bool StartMidiServer() {
    return midi::ServerControl::start(vnl::test::kStartBound) == midi::Status::Ok;
}

}  // namespace
}  // namespace vnl::driver_tests

// X headers last: they define macros (None, DisplayWidth, Status) that clash
// with names in the driver's headers.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "tests/platform/x11/XEventRecorder.h"

namespace vnl::driver_tests {
namespace {

using namespace std::chrono_literals;
using Seen = x11::test::XEventRecorder::Seen;
namespace keys = common;

constexpr std::uint32_t kShiftAKey = 4;     // M5
constexpr std::uint32_t kRepeatingKey = 3;  // M4
constexpr std::uint32_t kReadyKey = 2;      // M3
constexpr std::uint32_t kMarkKey = 1;       // M2
// Stored key codes and the application's modifier flags.
constexpr std::int64_t kKeyCodeA = 0x00;
constexpr std::int64_t kKeyCodeB = 0x0B;
constexpr std::int64_t kKeyCodeC = 0x08;
constexpr std::int64_t kKeyCodeD = 0x02;
constexpr std::int64_t kShiftModifier = 0x20000;
// A step of 0.1 s.
constexpr double kRepeatDelay = 36;

plist::Dict KeySequence(std::int64_t keyCode, std::int64_t modifiers, bool repeat) {
    plist::Dict keystroke;
    keystroke.set(keys::VNL_Key_KeyCode, keyCode);
    keystroke.set(keys::VNL_Key_Modifiers, modifiers);
    plist::Dict action;
    action.set(keys::VNL_Key_ActionType, std::int64_t{0x102});
    action.set(keys::VNL_Key_Sequence, plist::Array{std::move(keystroke)});
    action.set(keys::VNL_Key_Delay, repeat ? kRepeatDelay : 0.0);
    action.set(keys::VNL_Key_Repeat, std::int64_t{repeat ? 1 : 0});
    return action;
}

// M5 types Shift+A, M4 repeats B, M3 types C, M2 types D.
plist::Dict StoredModel() {
    return StoredMKeysModel({{kShiftAKey, KeySequence(kKeyCodeA, kShiftModifier, false)},
                             {kRepeatingKey, KeySequence(kKeyCodeB, 0, true)},
                             {kReadyKey, KeySequence(kKeyCodeC, 0, false)},
                             {kMarkKey, KeySequence(kKeyCodeD, 0, false)}});
}

// A bound for the road from the simulator to the X client on a busy machine.
constexpr auto kPatience = vnl::test::kEventBound;
// A repeating key that typed nothing for this long has stopped (it types
// every 0.1 s).
constexpr auto kStopped = 1s;

struct KeyStroke {
    int type;
    KeySym keysym;
    bool operator==(const KeyStroke&) const = default;
};

bool IsKey(const Seen& event) {
    return event.type == KeyPress || event.type == KeyRelease;
}

// The key events of the keys under test: the ready key's may still come late
// and the mark key's are the test's own.
std::vector<KeyStroke> KeyStrokes(const std::vector<Seen>& seen) {
    std::vector<KeyStroke> strokes;
    for (const Seen& event : seen) {
        if (IsKey(event) && event.keysym != XK_c && event.keysym != XK_d) {
            strokes.push_back({event.type, event.keysym});
        }
    }
    return strokes;
}

class KeySequenceThroughMidiServerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!test::XvfbServer::available()) {
            GTEST_SKIP() << "Xvfb is not installed";
        }
        xvfb = std::make_unique<test::XvfbServer>();
        ASSERT_FALSE(xvfb->display().empty()) << "Xvfb did not start";
        recorder = std::make_unique<x11::test::XEventRecorder>(xvfb->display());
        ASSERT_TRUE(recorder->ok());

        setenv("DISPLAY", xvfb->display().c_str(), 1);
        // No JACK here: the driver's keys need none.
        setenv("JACK_NO_START_SERVER", "1", 1);
        setenv("JACK_DEFAULT_SERVER", ("vnl-none-" + std::to_string(getpid())).c_str(), 1);
        ASSERT_TRUE(EnterPrivateWorld(root, MIDI_SERVER_PATH, VNL_DRIVER_PLUGIN, sim.port(),
                                      StoredModel()));

        ASSERT_TRUE(StartMidiServer());
        serverStarted = true;
        ASSERT_TRUE(sim.waitForSequence({0xF0, 0x7D, 0x25, 0x02, 0x01, 0x01, 0x00, 0x00, 0xF7},
                                        ::vnl::test::kEventBound))
            << "the driver never put the unit in host mode";
        ASSERT_TRUE(waitForModel()) << "the ready key never reached the X client";
    }
    void TearDown() override {
        if (serverStarted) {
            midi::ServerControl::quit();
        }
    }

    // Key events received within the time, collected while they come.
    std::vector<KeyStroke> strokesWithin(std::chrono::milliseconds time) {
        std::vector<KeyStroke> strokes;
        const auto end = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < end) {
            std::vector<KeyStroke> more = KeyStrokes(recorder->take());
            strokes.insert(strokes.end(), more.begin(), more.end());
            std::this_thread::sleep_for(20ms);
        }
        return strokes;
    }

    // Key events collected until the condition holds on them or the time is up.
    template <typename Done>
    std::vector<KeyStroke> strokesUntil(Done done, std::chrono::milliseconds limit = kPatience) {
        std::vector<KeyStroke> strokes;
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done(strokes) && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(20ms);
            std::vector<KeyStroke> more = KeyStrokes(recorder->take());
            strokes.insert(strokes.end(), more.begin(), more.end());
        }
        return strokes;
    }
    std::vector<KeyStroke> strokesCounting(std::size_t count) {
        return strokesUntil([count](const auto& strokes) { return strokes.size() >= count; });
    }

    // Key events while a repeating key is held, until there are `count` of
    // them or it stopped typing.
    std::vector<KeyStroke> strokesWhileTyping(std::size_t count) {
        std::vector<KeyStroke> strokes;
        auto lastNew = std::chrono::steady_clock::now();
        const auto end = lastNew + kPatience;
        while (strokes.size() < count && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(20ms);
            const std::vector<KeyStroke> more = KeyStrokes(recorder->take());
            if (!more.empty()) {
                strokes.insert(strokes.end(), more.begin(), more.end());
                lastNew = std::chrono::steady_clock::now();
            } else if (!strokes.empty() && std::chrono::steady_clock::now() - lastNew > kStopped &&
                       recorder->keycodesDown().empty()) {
                break;
            }
        }
        return strokes;
    }

    // Key events at least up to the mark key's, pressed now: the driver
    // handles the unit's keys in order, so all that the keys pressed before
    // it typed at once is in.
    std::vector<KeyStroke> strokesUpToTheMark() {
        EXPECT_TRUE(sim.send(PressOf(kMKeys, kMarkKey, 1)));
        EXPECT_TRUE(sim.send(PressOf(kMKeys, kMarkKey, 0)));
        std::vector<Seen> seen;
        const auto end = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(20ms);
            const std::vector<Seen> more = recorder->take();
            seen.insert(seen.end(), more.begin(), more.end());
            if (std::ranges::any_of(more, [](const Seen& event) {
                    return event.type == KeyPress && event.keysym == XK_d;
                })) {
                return KeyStrokes(seen);
            }
        }
        ADD_FAILURE() << "the mark key never reached the X client";
        return KeyStrokes(seen);
    }

    // The model is built beside the connection, and the unit's keys wait for
    // it: the ready key is pressed until it types (the presses that waited
    // type C too, which the strokes under test leave out). The keys under
    // test then run as they are pressed, never late beside a later one.
    bool waitForModel() {
        const auto end = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < end) {
            EXPECT_TRUE(sim.send(PressOf(kMKeys, kReadyKey, 1)));
            EXPECT_TRUE(sim.send(PressOf(kMKeys, kReadyKey, 0)));
            for (int poll = 0; poll < 10; ++poll) {
                std::this_thread::sleep_for(20ms);
                for (const Seen& event : recorder->take()) {
                    if (event.type == KeyPress && event.keysym == XK_c) {
                        return true;
                    }
                }
            }
        }
        return false;
    }

    midi::test::TempFolder root;
    // A server that came up after the test stopped waiting for it ends with the test.
    test_support::DetachedChildren detachedServers;
    fixtures::UnitSimulator sim;
    std::unique_ptr<test::XvfbServer> xvfb;
    std::unique_ptr<x11::test::XEventRecorder> recorder;
    bool serverStarted = false;
};

TEST_F(KeySequenceThroughMidiServerTest, AHeldShiftAReachesTheXClientAsATypistTypesIt) {
    ASSERT_TRUE(sim.send(PressOf(kMKeys, kShiftAKey, 1)));
    std::vector<KeyStroke> strokes = strokesCounting(2);
    EXPECT_EQ(strokes, (std::vector<KeyStroke>{{KeyPress, XK_Shift_L}, {KeyPress, XK_a}}));
    ASSERT_TRUE(sim.send(PressOf(kMKeys, kShiftAKey, 0)));
    strokes = strokesCounting(2);
    EXPECT_EQ(strokes, (std::vector<KeyStroke>{{KeyRelease, XK_a}, {KeyRelease, XK_Shift_L}}));
    EXPECT_TRUE(strokesWithin(300ms).empty()) << "more than the key was typed";
    EXPECT_TRUE(recorder->keycodesDown().empty());
}

TEST_F(KeySequenceThroughMidiServerTest, ARepeatingSequenceRepeatsWhileHeldAndStopsOnRelease) {
    // A change of the application in front lets go of all that is held: a
    // hold that one ends early is begun again.
    std::vector<KeyStroke> strokes;
    for (int attempt = 0; attempt < 3 && strokes.size() < 8; ++attempt) {
        ASSERT_TRUE(sim.send(PressOf(kMKeys, kRepeatingKey, 1)));
        strokes = strokesWhileTyping(8);
        if (strokes.size() < 8) {
            ASSERT_TRUE(sim.send(PressOf(kMKeys, kRepeatingKey, 0)));
        }
    }
    ASSERT_GE(strokes.size(), 8u) << "fewer than four steps while held";
    ASSERT_TRUE(sim.send(PressOf(kMKeys, kRepeatingKey, 0)));
    std::vector<KeyStroke> more = strokesUpToTheMark();
    strokes.insert(strokes.end(), more.begin(), more.end());
    // The step under way when the key was let go ends with its release.
    more = strokesUntil(
        [&](const auto& later) { return (strokes.size() + later.size()) % 2 == 0; });
    strokes.insert(strokes.end(), more.begin(), more.end());

    // Each step types B once: press, release.
    for (std::size_t i = 0; i < strokes.size(); ++i) {
        EXPECT_EQ(strokes[i], (KeyStroke{i % 2 == 0 ? KeyPress : KeyRelease, XK_b})) << i;
    }
    EXPECT_TRUE(strokesWithin(400ms).empty()) << "the sequence went on after the release";
    EXPECT_TRUE(recorder->keycodesDown().empty());
}

}  // namespace
}  // namespace vnl::driver_tests
