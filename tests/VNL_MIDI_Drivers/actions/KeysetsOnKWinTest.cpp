// The surface on KDE Plasma's compositor, along the whole road: a private
// headless KWin with XWayland that grants the built midi-server its fake
// input and window list as the installer does, midi-server with the driver
// plug-in, the unit simulator, and recording windows of three applications,
// native (Wayland) and X (XWayland). Each application's keyset gives M1 its
// own key; the driver must type it into the window in front, and follow
// every switch.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "VNLCommon/VNL_KeyStrings.h"
#include "platform/midi/ServerControl.h"
#include "platform/plist/Value.h"
#include "tests/VNL_MIDI_Drivers/actions/MidiServerWorld.h"
#include "tests/fixtures/kwin/KWinServer.h"
#include "tests/fixtures/servers/ChildProcess.h"
#include "tests/fixtures/unit_simulator/UnitSimulator.h"
#include "tests/support/DetachedChildren.h"

namespace vnl::driver_tests {
namespace KeysetsOnKWinTest {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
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
// What the recording window writes for those keys.
constexpr char kShiftedA[] = "key A shift";
constexpr char kShiftedB[] = "key B shift";
constexpr char kShiftedC[] = "key C shift";
constexpr char kPlainD[] = "key d plain";
constexpr char kPlainX[] = "key x plain";

constexpr int kTaps = 100;
constexpr int kTapsThatMustArrive = 99;
// A bound for one step on a busy machine: only a failure waits it out.
constexpr auto kPatience = 30s;
constexpr auto kPollStep = 10ms;
constexpr auto kReadyPatience = 500ms;

const std::string kOne = "org.vnl.test.RecorderOne";
const std::string kTwo = "org.vnl.test.RecorderTwo";
const std::string kThree = "org.vnl.test.RecorderThree";

enum class Platform { Wayland, X };

// kwin_test_window under an application id, natively on KWin or as an X
// client of its XWayland (as the test's own user, which root's XWayland
// admits); what it writes is read back line by line.
class Window {
  public:
    Window(const test::KWinServer& kwin, const fs::path& folder, const std::string& id,
           Platform platform)
        : out_(folder / (id + (platform == Platform::X ? ".x" : ".wayland"))) {
        // env takes its options before the assignments.
        std::vector<std::string> argv = {"/usr/bin/env", "-u", "WAYLAND_DISPLAY",
                                         "XDG_RUNTIME_DIR=" + kwin.runtimeDir().string()};
        if (platform == Platform::Wayland) {
            argv.insert(argv.end(),
                        {"QT_QPA_PLATFORM=wayland", "WAYLAND_DISPLAY=" + kwin.waylandSocket()});
        } else {
            argv.insert(argv.end(), {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + kwin.xDisplay()});
        }
        argv.insert(argv.end(), {KWIN_TEST_WINDOW, "--id", id, "--class",
                                 id.substr(id.rfind('.') + 1), "--out", out_.string()});
        process_ = std::make_unique<test::ChildProcess>(argv, std::vector<int>{},
                                                        out_.string() + ".errors");
    }

    // `env` execs the window, so its pid is the window's.
    pid_t pid() const { return process_->pid(); }

    // Collects the lines not taken yet until one equals `line` or the
    // patience is spent; all collected lines, that one last.
    std::vector<std::string> until(const std::string& line, std::chrono::milliseconds patience) {
        std::vector<std::string> collected;
        const auto end = std::chrono::steady_clock::now() + patience;
        do {
            for (std::string got; nextLine(got);) {
                collected.push_back(got);
                if (got == line) {
                    return collected;
                }
            }
            std::this_thread::sleep_for(kPollStep);
        } while (std::chrono::steady_clock::now() < end);
        return collected;
    }

  private:
    bool nextLine(std::string& line) {
        std::ifstream in(out_, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(read_));
        if (!std::getline(in, line) || in.eof()) {
            return false;  // nothing, or a line still being written
        }
        read_ += line.size() + 1;
        return true;
    }

    fs::path out_;
    std::size_t read_ = 0;
    std::unique_ptr<test::ChildProcess> process_;
};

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
    model.set(keys::VNL_Key_Keysets, plist::Array{Keyset("Default", "----", "", kKeyCodeZ, 0),
                                                  Keyset("One", "ReC1", "", kKeyCodeA, kShift),
                                                  Keyset("Two", "????", kTwo, kKeyCodeB, kShift),
                                                  Keyset("Three", "ReC3", "", kKeyCodeC, kShift)});
    return model;
}

// The applications' installed entries, where midi-server looks them up.
void WriteDesktopEntries(const fs::path& applications) {
    fs::create_directories(applications);
    for (const auto& [id, signature] :
         {std::pair{kOne, "ReC1"}, std::pair{kTwo, ""}, std::pair{kThree, "ReC3"}}) {
        std::ofstream entry(applications / (id + ".desktop"));
        entry << "[Desktop Entry]\nType=Application\nName=" << id << "\nExec=true\n"
              << "StartupWMClass=" << id.substr(id.rfind('.') + 1) << "\n";
        if (*signature != '\0') {
            entry << "X-AppSignature=" << signature << "\n";
        }
    }
}

class KeysetsOnKWin : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (test::KWinServer::available()) {
            world = std::make_unique<World>();
        }
    }
    static void TearDownTestSuite() { world.reset(); }
    void SetUp() override {
        if (!world) {
            GTEST_SKIP() << "KWin, XWayland or dbus-daemon is not installed";
        }
        ASSERT_TRUE(world->ready) << world->whyNot;
    }

    struct World {
        World();
        ~World() {
            if (serverStarted) {
                midi::ServerControl::quit();
            }
        }
        void start(const std::string& id, Platform platform);

        midi::test::TempFolder root;
        test_support::DetachedChildren detachedServers;
        fixtures::UnitSimulator sim;
        // midi-server is granted KWin's fake input and window list.
        test::KWinServer kwin{{MIDI_SERVER_PATH}};
        std::map<std::string, std::unique_ptr<Window>> windows;
        bool serverStarted = false;
        bool ready = false;
        std::string whyNot;
    };

    static Window& window(const std::string& id, Platform platform) {
        return *world->windows.at(id + (platform == Platform::X ? "/x" : "/wayland"));
    }

    // Activates the window and waits until the keys of the surface reach it.
    static void bringToFront(Window& window) {
        ASSERT_TRUE(world->kwin.activate(window.pid())) << world->kwin.log();
        const auto end = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < end) {
            tap(kReadyKey);
            auto seen = window.until(kPlainX, kReadyPatience);
            if (!seen.empty() && seen.back() == kPlainX) {
                return;
            }
        }
        FAIL() << "the ready key never arrived";
    }

    static void tap(std::uint32_t key) {
        EXPECT_TRUE(world->sim.send(PressOf(kMKeys, key, 1)));
        EXPECT_TRUE(world->sim.send(PressOf(kMKeys, key, 0)));
    }

    // Taps M1 `times` and the mark key after them: what M1 typed, up to the
    // mark.
    static std::vector<std::string> tapM1(Window& window, int times) {
        for (int i = 0; i < times; ++i) {
            tap(kTappedKey);
        }
        tap(kMarkKey);
        auto seen = window.until(kPlainD, kPatience);
        EXPECT_FALSE(seen.empty() || seen.back() != kPlainD) << "the mark key never arrived";
        std::vector<std::string> typed;
        std::ranges::copy_if(seen, std::back_inserter(typed), [](const std::string& line) {
            return line.starts_with("key ") && line != kPlainD && line != kPlainX;
        });
        return typed;
    }

    // Taps M1 until it types what the window's keyset says: the driver looks
    // at the application in front at its periodic check, so the taps right
    // after a start or a switch may still type the keyset before it. What
    // the last tap typed.
    static std::vector<std::string> settle(Window& window, const char* typed) {
        const std::vector<std::string> expected{typed};
        std::vector<std::string> last;
        const auto end = std::chrono::steady_clock::now() + kPatience;
        while (last != expected && std::chrono::steady_clock::now() < end) {
            last = tapM1(window, 1);
        }
        return last;
    }

    static inline std::unique_ptr<World> world;
};

KeysetsOnKWin::World::World() {
    if (kwin.waylandSocket().empty()) {
        whyNot = "KWin did not start:\n" + kwin.log();
        return;
    }
    setenv("WAYLAND_DISPLAY", kwin.waylandSocket().c_str(), 1);
    setenv("DISPLAY", kwin.xDisplay().c_str(), 1);
    setenv("XDG_CURRENT_DESKTOP", "KDE", 1);
    // No JACK here: the driver's keys need none.
    setenv("JACK_NO_START_SERVER", "1", 1);
    setenv("JACK_DEFAULT_SERVER", ("vnl-none-" + std::to_string(getpid())).c_str(), 1);
    if (!EnterPrivateWorld(root, MIDI_SERVER_PATH, VNL_DRIVER_PLUGIN, sim.port(), StoredModel())) {
        whyNot = "no private world";
        return;
    }
    WriteDesktopEntries(root / "data/applications");
    start(kOne, Platform::X);
    start(kThree, Platform::X);
    start(kTwo, Platform::Wayland);
    start(kOne, Platform::Wayland);
    if (midi::ServerControl::start() != midi::Status::Ok) {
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

void KeysetsOnKWin::World::start(const std::string& id, Platform platform) {
    auto made = std::make_unique<Window>(kwin, root.path(), id, platform);
    // KWin gives a new window the focus once it is mapped: waiting for it
    // keeps a late mapping from taking the focus from a later switch.
    made->until("focus", kPatience);
    windows[id + (platform == Platform::X ? "/x" : "/wayland")] = std::move(made);
}

TEST_F(KeysetsOnKWin, TapsOfM1ReachTheNativeWindowInFrontAsItsKeysetSays) {
    Window& one = window(kOne, Platform::Wayland);
    bringToFront(one);
    ASSERT_EQ(settle(one, kShiftedA), std::vector<std::string>{kShiftedA})
        << "the keyset never followed";
    std::vector<std::string> typed = tapM1(one, kTaps);
    const auto arrived = std::ranges::count(typed, std::string(kShiftedA));
    RecordProperty("taps_arrived", static_cast<int>(arrived));
    EXPECT_GE(arrived, kTapsThatMustArrive) << "of " << kTaps << " taps";
    EXPECT_EQ(arrived, static_cast<long>(typed.size())) << "other keys arrived too";
}

TEST_F(KeysetsOnKWin, TheKeysetFollowsEverySwitchBetweenNativeAndXWindows) {
    struct Step {
        const std::string& id;
        Platform platform;
        const char* typed;
    };
    const Step steps[] = {
        {kThree, Platform::X, kShiftedC},
        {kOne, Platform::Wayland, kShiftedA},  // X to native
        {kTwo, Platform::Wayland, kShiftedB},  // native to native
        {kOne, Platform::Wayland, kShiftedA},
        {kThree, Platform::X, kShiftedC},  // native to X
        {kTwo, Platform::Wayland, kShiftedB},
        // The X window of the native application: the same application, the
        // same keyset.
        {kOne, Platform::X, kShiftedA},
        {kThree, Platform::X, kShiftedC},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.id + (step.platform == Platform::X ? " on X" : " native"));
        Window& front = window(step.id, step.platform);
        bringToFront(front);
        ASSERT_EQ(settle(front, step.typed), std::vector<std::string>{step.typed})
            << "the keyset never followed";
        EXPECT_EQ(tapM1(front, 1), std::vector<std::string>{step.typed})
            << "the keyset did not stay";
    }
}

}  // namespace KeysetsOnKWinTest
}  // namespace vnl::driver_tests
