// The surface on GNOME's Wayland session, along the whole road: the real
// GNOME Shell, headless with XWayland and our extension enabled,
// midi-server with the driver plug-in on the shell's session bus, the unit
// simulator, and recording windows of three applications, native (Wayland)
// and X (XWayland). Each application's keyset gives M1 its own key; the
// driver must type it through mutter's remote desktop into the window in
// front, and follow every switch the extension reports.

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "VNLCommon/VNL_KeyStrings.h"
#include "platform/midi/ServerControl.h"
#include "platform/plist/Value.h"
#include "tests/VNL_MIDI_Drivers/actions/MidiServerWorld.h"
#include "tests/fixtures/gnome/GnomeShellSession.h"
#include "tests/fixtures/unit_simulator/UnitSimulator.h"
#include "tests/fixtures/wayland/RecorderWindowProcess.h"
#include "tests/support/DetachedChildren.h"
#include "tests/support/SourcePaths.h"

namespace vnl::driver_tests {
namespace KeysetsOnGnomeTest {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::RecorderWindowProcess;
namespace keys = common;

constexpr std::uint32_t kTappedKey = 0;  // M1
constexpr std::uint32_t kMarkKey = 1;    // M2
constexpr std::uint32_t kReadyKey = 2;   // M3
// Stored key codes and modifier flags.
constexpr std::int64_t kKeyCodeA = 0x00;
constexpr std::int64_t kKeyCodeB = 0x0B;
constexpr std::int64_t kKeyCodeC = 0x08;
constexpr std::int64_t kKeyCodeD = 0x02;
constexpr std::int64_t kKeyCodeX = 0x07;
constexpr std::int64_t kKeyCodeZ = 0x06;
constexpr std::int64_t kShift = 0x20000;
// What the recording window writes for those keys (Qt's key numbers and
// modifier bits).
constexpr char kShiftedA[] = "key press 65 2000000 A";
constexpr char kShiftedB[] = "key press 66 2000000 B";
constexpr char kShiftedC[] = "key press 67 2000000 C";
constexpr char kPlainD[] = "key press 68 0 d";
constexpr char kPlainX[] = "key press 88 0 x";
// The Shift key itself, pressed around the keys it modifies.
constexpr char kShiftPress[] = "key press 16777248 ";

constexpr int kTaps = 100;
constexpr int kTapsThatMustArrive = 99;
// A bound for one step on a busy machine: only a failure waits it out.
constexpr auto kPatience = 30s;
// The shell's uid, which the X windows run as: their reports go where it
// can write.
constexpr uid_t kShellUid = 65534;

const std::string kOne = "org.vnl.test.RecorderOne";
const std::string kTwo = "org.vnl.test.RecorderTwo";
const std::string kThree = "org.vnl.test.RecorderThree";

plist::Dict KeySequence(std::int64_t keyCode, std::int64_t modifiers) {
    plist::Dict keystroke;
    keystroke.set(keys::VNL_Key_KeyCode, keyCode);
    keystroke.set(keys::VNL_Key_Modifiers, modifiers);
    plist::Dict action;
    action.set(keys::VNL_Key_ActionType, std::int64_t{0x102});
    action.set(keys::VNL_Key_Sequence, plist::Array{std::move(keystroke)});
    action.set(keys::VNL_Key_Delay, 0.0);
    action.set(keys::VNL_Key_Repeat, std::int64_t{0});
    return action;
}

// A keyset whose M1 types the key; M2 types d and M3 x in every keyset.
plist::Dict Keyset(const std::string& name, const std::string& signature,
                   const std::string& bundleId, std::int64_t tappedCode, std::int64_t modifiers) {
    plist::Dict stored = StoredMKeysModel({{kTappedKey, KeySequence(tappedCode, modifiers)},
                                           {kMarkKey, KeySequence(kKeyCodeD, 0)},
                                           {kReadyKey, KeySequence(kKeyCodeX, 0)}});
    plist::Dict keyset = *stored.find(keys::VNL_Key_Keysets)->array()->front().dict();
    keyset.set(keys::VNL_Key_Name, name);
    keyset.set(keys::VNL_Key_Signature, signature);
    if (!bundleId.empty()) {
        keyset.set(keys::VNL_Key_AppBundleID, bundleId);
    }
    return keyset;
}

// One by signature, Two by desktop id, Three by signature; Default types z.
plist::Dict StoredModel() {
    plist::Dict model;
    model.set(keys::VNL_Key_HasOwnerKeyset, false);
    model.set(keys::VNL_Key_Keysets,
              plist::Array{Keyset("Default", "----", "", kKeyCodeZ, 0),
                           Keyset("One", "ReC1", "", kKeyCodeA, kShift),
                           Keyset("Two", "????", kTwo, kKeyCodeB, kShift),
                           Keyset("Three", "ReC3", "", kKeyCodeC, kShift)});
    return model;
}

bool StartMidiServer() {
    return midi::ServerControl::start() == midi::Status::Ok;
}

// A folder every window can write its report to, the shell's uid included.
fs::path WindowsFolder() {
    std::string pattern = (fs::temp_directory_path() / "vnl-gnome-windows-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        return {};
    }
    [[maybe_unused]] int r = ::chown(pattern.c_str(), kShellUid, kShellUid);
    return pattern;
}

class KeysetsOnGnome : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (!test::GnomeShellSession::available()) {
            return;
        }
        world = new World;
    }
    static void TearDownTestSuite() {
        delete world;
        world = nullptr;
    }
    void SetUp() override {
        if (world == nullptr) {
            GTEST_SKIP() << "gnome-shell, Xwayland, dbus-daemon or setpriv is not installed";
        }
        ASSERT_TRUE(world->ready) << world->whyNot;
    }

    struct World {
        World();
        ~World() {
            if (serverStarted) {
                midi::ServerControl::quit();
            }
            windows.clear();
            std::error_code ignored;
            fs::remove_all(windowsFolder, ignored);
        }
        RecorderWindowProcess& start(const std::string& name, const std::string& appId,
                                     RecorderWindowProcess::Platform platform);

        midi::test::TempFolder root;
        test_support::DetachedChildren detachedServers;
        fixtures::UnitSimulator sim;
        test::GnomeShellSession shell{test_support::sourcePath("platform/gnome/extension")};
        fs::path windowsFolder = WindowsFolder();
        std::map<std::string, std::unique_ptr<RecorderWindowProcess>> windows;
        bool serverStarted = false;
        bool ready = false;
        std::string whyNot;
    };

    // Clicks the window to the front and waits until the keys of the
    // surface reach it.
    static void bringToFront(RecorderWindowProcess& window) {
        ASSERT_TRUE(world->shell.activate(window.pid())) << "the window never came to the front";
        ASSERT_TRUE(tapUntil(window, kReadyKey, kPlainX)) << "the ready key never arrived";
    }

    // Taps the key until the window reports the line.
    static bool tapUntil(RecorderWindowProcess& window, std::uint32_t key, const char* line) {
        const auto end = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < end) {
            tap(key);
            auto seen = window.until([line](const std::string& got) { return got == line; }, 500ms);
            if (!seen.empty() && seen.back() == line) {
                return true;
            }
        }
        return false;
    }

    static void tap(std::uint32_t key) {
        EXPECT_TRUE(world->sim.send(PressOf(kMKeys, key, 1)));
        EXPECT_TRUE(world->sim.send(PressOf(kMKeys, key, 0)));
    }

    // Taps M1 once and the mark key after it: what M1 typed, up to the mark.
    static std::vector<std::string> tapOnce(RecorderWindowProcess& window) {
        tap(kTappedKey);
        tap(kMarkKey);
        auto seen = window.until([](const std::string& line) { return line == kPlainD; }, kPatience);
        EXPECT_FALSE(seen.empty() || seen.back() != kPlainD) << "the mark key never arrived";
        return presses(seen);
    }

    // Taps M1 until it types what the window's keyset says: the driver looks
    // at the application in front at its periodic check (a few timer steps
    // apart), so the taps right after a start or a switch may still type the
    // keyset before it.
    static bool settle(RecorderWindowProcess& window, const char* typed) {
        const std::vector<std::string> expected{typed};
        const auto end = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < end) {
            if (tapOnce(window) == expected) {
                return true;
            }
        }
        return false;
    }

    static std::vector<std::string> presses(const std::vector<std::string>& lines) {
        std::vector<std::string> kept;
        std::ranges::copy_if(lines, std::back_inserter(kept), [](const std::string& line) {
            return line.starts_with("key press") && !line.starts_with(kShiftPress) &&
                   line != kPlainD && line != kPlainX;
        });
        return kept;
    }

    static World* world;
};

KeysetsOnGnome::World* KeysetsOnGnome::world = nullptr;

KeysetsOnGnome::World::World() {
    if (!shell.ready()) {
        whyNot = "gnome-shell did not start:\n" + shell.log();
        return;
    }
    // midi-server and the windows find the session through these.
    setenv("DBUS_SESSION_BUS_ADDRESS", shell.busAddress().c_str(), 1);
    setenv("WAYLAND_DISPLAY", shell.waylandDisplay().c_str(), 1);
    setenv("DISPLAY", shell.xDisplay().c_str(), 1);
    setenv("XAUTHORITY", shell.xAuthority().c_str(), 1);
    setenv("XDG_CURRENT_DESKTOP", "GNOME", 1);
    // No JACK here: the driver's keys need none.
    setenv("JACK_NO_START_SERVER", "1", 1);
    setenv("JACK_DEFAULT_SERVER", ("vnl-none-" + std::to_string(getpid())).c_str(), 1);
    if (!EnterPrivateWorld(root, MIDI_SERVER_PATH, VNL_DRIVER_PLUGIN, sim.port(), StoredModel())) {
        whyNot = "no private world";
        return;
    }
    // Where midi-server looks the applications up, and where the shell does.
    for (const fs::path& applications :
         {fs::path(root / "data/applications"), shell.dataHome() / "applications"}) {
        RecorderWindowProcess::writeDesktopEntry(applications, kOne, "RecorderOne", "ReC1");
        RecorderWindowProcess::writeDesktopEntry(applications, kTwo, "RecorderTwo", "");
        RecorderWindowProcess::writeDesktopEntry(applications, kThree, "RecorderThree", "ReC3");
    }
    using Platform = RecorderWindowProcess::Platform;
    start("RecorderOne", kOne, Platform::X11);
    start("RecorderThree", kThree, Platform::X11);
    start("RecorderTwo", kTwo, Platform::Wayland);
    start("RecorderOne", kOne, Platform::Wayland);
    if (!StartMidiServer()) {
        whyNot = "midi-server did not start";
        return;
    }
    serverStarted = true;
    if (!sim.waitForSequence({0xF0, 0x7D, 0x25, 0x02, 0x01, 0x01, 0x00, 0x00, 0xF7}, kPatience)) {
        whyNot = "the driver never put the unit in host mode";
        return;
    }
    ready = true;
}

RecorderWindowProcess& KeysetsOnGnome::World::start(const std::string& name,
                                                   const std::string& appId,
                                                   RecorderWindowProcess::Platform platform) {
    auto window =
        std::make_unique<RecorderWindowProcess>(RECORDER_WINDOW, windowsFolder, name,
                                                appId, platform);
    // Each window takes the focus as it maps.
    window->until([](const std::string& line) { return line == "focus in"; }, kPatience);
    auto& made = *window;
    windows[name + (platform == RecorderWindowProcess::Platform::X11 ? "/x11" : "/wayland")] =
        std::move(window);
    return made;
}

TEST_F(KeysetsOnGnome, TapsOfM1ReachTheNativeWindowInFrontAsItsKeysetSays) {
    auto& one = *world->windows.at("RecorderOne/wayland");
    bringToFront(one);
    ASSERT_TRUE(settle(one, kShiftedA));
    for (int i = 0; i < kTaps; ++i) {
        tap(kTappedKey);
    }
    tap(kMarkKey);
    auto seen = one.until([](const std::string& line) { return line == kPlainD; }, kPatience);
    std::vector<std::string> typed = presses(seen);
    const auto arrived = std::ranges::count(typed, std::string(kShiftedA));
    RecordProperty("taps_arrived", static_cast<int>(arrived));
    EXPECT_GE(arrived, kTapsThatMustArrive) << "of " << kTaps << " taps";
    EXPECT_EQ(arrived, static_cast<long>(typed.size())) << "other keys arrived too";
    EXPECT_EQ(seen.back(), kPlainD) << "the mark key never arrived; last: " << seen.back();
}

TEST_F(KeysetsOnGnome, TheKeysetFollowsEverySwitchBetweenNativeAndXWindows) {
    struct Step {
        const char* window;
        const char* typed;
    };
    const Step steps[] = {
        {"RecorderThree/x11", kShiftedC},
        {"RecorderOne/wayland", kShiftedA},  // X to native
        {"RecorderTwo/wayland", kShiftedB},  // native to native
        {"RecorderOne/wayland", kShiftedA},
        {"RecorderThree/x11", kShiftedC},  // native to X
        {"RecorderTwo/wayland", kShiftedB},
        // The X window of the native application: the same application, the
        // same keyset.
        {"RecorderOne/x11", kShiftedA},
        {"RecorderThree/x11", kShiftedC},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.window);
        auto& window = *world->windows.at(step.window);
        bringToFront(window);
        ASSERT_TRUE(settle(window, step.typed)) << "the keyset never followed";
        EXPECT_EQ(tapOnce(window), std::vector<std::string>{step.typed})
            << "the keyset did not stay";
    }
}

}  // namespace KeysetsOnGnomeTest
}  // namespace vnl::driver_tests
