// A key-sequence action along the whole road: midi-server loads the driver
// plug-in, the driver connects to the unit simulator and reads a stored keyset
// whose M5 key types Shift+A and whose M4 key repeats B while held; the
// simulator presses the keys and an X client on a private Xvfb receives the
// key events the driver posted through XTest.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "VNLCommon/VNL_KeyStrings.h"
#include "platform/midi/ServerControl.h"
#include "platform/plist/Value.h"
#include "tests/VNL_MIDI_Drivers/actions/MidiServerWorld.h"
#include "tests/fixtures/servers/XvfbServer.h"
#include "tests/fixtures/unit_simulator/UnitSimulator.h"
#include "tests/support/DetachedChildren.h"

namespace vnl::driver_tests {
namespace {

// Before the X headers, whose Status macro hides the MIDI service's.
bool StartMidiServer() {
    return midi::ServerControl::start() == midi::Status::Ok;
}

}  // namespace
}  // namespace vnl::driver_tests

// X headers last: they define macros (None, DisplayWidth, Status) that clash
// with names in the driver's headers.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "tests/platform/events/XEventRecorder.h"

namespace vnl::driver_tests {
namespace {

using namespace std::chrono_literals;
using Seen = events::test::XEventRecorder::Seen;
namespace keys = common;

constexpr std::uint32_t kShiftAKey = 4;     // M5
constexpr std::uint32_t kRepeatingKey = 3;  // M4
// Stored key codes and the application's modifier flags.
constexpr std::int64_t kKeyCodeA = 0x00;
constexpr std::int64_t kKeyCodeB = 0x0B;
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

// M5 types Shift+A, M4 repeats B.
plist::Dict StoredModel() {
    return StoredMKeysModel({{kShiftAKey, KeySequence(kKeyCodeA, kShiftModifier, false)},
                             {kRepeatingKey, KeySequence(kKeyCodeB, 0, true)}});
}

struct KeyStroke {
    int type;
    KeySym keysym;
    bool operator==(const KeyStroke&) const = default;
};

std::vector<KeyStroke> KeyStrokes(const std::vector<Seen>& seen) {
    std::vector<KeyStroke> strokes;
    for (const Seen& event : seen) {
        if (event.type == KeyPress || event.type == KeyRelease) {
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
        recorder = std::make_unique<events::test::XEventRecorder>(xvfb->display());
        ASSERT_TRUE(recorder->ok());

        setenv("DISPLAY", xvfb->display().c_str(), 1);
        // No JACK here: the driver's keys need none.
        setenv("JACK_NO_START_SERVER", "1", 1);
        setenv("JACK_DEFAULT_SERVER", ("vnl-none-" + std::to_string(getpid())).c_str(), 1);
        ASSERT_TRUE(EnterPrivateWorld(root, MIDI_SERVER_PATH, VNL_DRIVER_PLUGIN, sim.port(),
                                      StoredModel()));

        ASSERT_TRUE(StartMidiServer());
        serverStarted = true;
        ASSERT_TRUE(sim.waitForSequence({0xF0, 0x7D, 0x25, 0x02, 0x01, 0x01, 0x00, 0x00, 0xF7}, 5s))
            << "the driver never put the unit in host mode";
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

    // The model is built beside the connection: press until the key is
    // heard, then release.
    std::vector<KeyStroke> pressUntilHeard(std::uint32_t key) {
        for (int attempt = 0; attempt < 20; ++attempt) {
            EXPECT_TRUE(sim.send(PressOf(kMKeys, key, 1)));
            std::vector<KeyStroke> heard = strokesWithin(250ms);
            if (!heard.empty()) {
                return heard;
            }
            EXPECT_TRUE(sim.send(PressOf(kMKeys, key, 0)));
            strokesWithin(100ms);
        }
        return {};
    }

    midi::test::TempFolder root;
    // A server that came up after the test stopped waiting for it ends with the test.
    test_support::DetachedChildren detachedServers;
    fixtures::UnitSimulator sim;
    std::unique_ptr<test::XvfbServer> xvfb;
    std::unique_ptr<events::test::XEventRecorder> recorder;
    bool serverStarted = false;
};

TEST_F(KeySequenceThroughMidiServerTest, AHeldShiftAReachesTheXClientAsATypistTypesIt) {
    std::vector<KeyStroke> strokes = pressUntilHeard(kShiftAKey);
    ASSERT_FALSE(strokes.empty()) << "the key never reached the X client";
    EXPECT_EQ(strokes, (std::vector<KeyStroke>{{KeyPress, XK_Shift_L}, {KeyPress, XK_a}}));
    ASSERT_TRUE(sim.send(PressOf(kMKeys, kShiftAKey, 0)));
    strokes = strokesWithin(500ms);
    EXPECT_EQ(strokes, (std::vector<KeyStroke>{{KeyRelease, XK_a}, {KeyRelease, XK_Shift_L}}));
    EXPECT_TRUE(recorder->keycodesDown().empty());
}

TEST_F(KeySequenceThroughMidiServerTest, ARepeatingSequenceRepeatsWhileHeldAndStopsOnRelease) {
    std::vector<KeyStroke> strokes = pressUntilHeard(kRepeatingKey);
    ASSERT_FALSE(strokes.empty()) << "the key never reached the X client";
    std::vector<KeyStroke> more = strokesWithin(600ms);
    strokes.insert(strokes.end(), more.begin(), more.end());
    ASSERT_TRUE(sim.send(PressOf(kMKeys, kRepeatingKey, 0)));
    more = strokesWithin(150ms);
    strokes.insert(strokes.end(), more.begin(), more.end());

    // Each step types B once: press, release.
    ASSERT_GE(strokes.size(), 8u) << "fewer than four steps in about 0.85 s";
    for (std::size_t i = 0; i < strokes.size(); ++i) {
        EXPECT_EQ(strokes[i], (KeyStroke{i % 2 == 0 ? KeyPress : KeyRelease, XK_b})) << i;
    }
    EXPECT_TRUE(strokesWithin(400ms).empty()) << "the sequence went on after the release";
    EXPECT_TRUE(recorder->keycodesDown().empty());
}

}  // namespace
}  // namespace vnl::driver_tests
