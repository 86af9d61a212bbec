// The surface on GNOME's Wayland session, along the whole road: the real
// GNOME Shell (the system's, or Debian 13's as CTest chooses), headless with
// XWayland and our extension installed by the suite's installer,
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
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/VNL_MIDI_Drivers/actions/KeysetsRig.h"
#include "tests/VNL_MIDI_Drivers/actions/RecorderWindows.h"
#include "tests/fixtures/Bounds.h"
#include "tests/fixtures/gnome/GnomeShellSession.h"

namespace vnl::driver_tests {
namespace KeysetsOnGnomeTest {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Window = RecorderWindows::Window;

// A bound for one step on a busy machine: only a failure waits it out.
constexpr auto kPatience = vnl::test::kEventBound;
// The shell's uid, which the X windows run as: their reports go where it
// can write.
constexpr uid_t kShellUid = 65534;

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
        auto choice = test::GnomeShellSession::chosen();
        if (!choice.skip.empty()) {
            whyNoWorld = choice.skip;
            return;
        }
        world = std::make_unique<World>(std::move(choice.root));
    }
    static void TearDownTestSuite() { world.reset(); }
    void SetUp() override {
        if (!world) {
            GTEST_SKIP() << whyNoWorld;
        }
        ASSERT_TRUE(world->ready) << world->whyNot;
    }

    struct World {
        explicit World(std::optional<test::NewerDesktopRoot> root);
        ~World() {
            rig.stopServer();
            windows.clear();
            std::error_code ignored;
            fs::remove_all(windowsFolder, ignored);
        }

        KeysetsRig rig;
        // midi-server asks the extension, as the installed one does.
        test::GnomeShellSession shell;
        fs::path windowsFolder = WindowsFolder();
        RecorderWindows windows{rig, windowsFolder, kPatience};
        bool ready = false;
        std::string whyNot;
    };

    // Clicks the window to the front and waits until the keys of the
    // surface reach it.
    static void bringToFront(Window& window) {
        ASSERT_TRUE(world->shell.activate(window.pid())) << "the window never came to the front";
        ASSERT_TRUE(
            world->windows.tapUntil(window, KeysetsRig::kReadyKey, RecorderWindows::kPlainX))
            << "the ready key never arrived";
    }

    static inline std::unique_ptr<World> world;
    static inline std::string whyNoWorld;
};

KeysetsOnGnome::World::World(std::optional<test::NewerDesktopRoot> root)
    : shell({MIDI_SERVER_PATH}, std::move(root)) {
    if (!shell.ready()) {
        whyNot = "gnome-shell did not start:\n" + shell.log();
        return;
    }
    // midi-server and the windows find the session through these.
    setenv("DBUS_SESSION_BUS_ADDRESS", shell.busAddress().c_str(), 1);
    setenv("WAYLAND_DISPLAY", shell.waylandDisplay().c_str(), 1);
    setenv("DISPLAY", shell.xDisplay().c_str(), 1);
    setenv("XAUTHORITY", shell.xAuthority().c_str(), 1);
    if (!rig.enter("GNOME")) {
        whyNot = "no private world";
        return;
    }
    // Where midi-server looks the applications up, and where the shell does.
    RecorderWindows::writeDesktopEntries(rig.root() / "data/applications");
    RecorderWindows::writeDesktopEntries(shell.dataHome() / "applications");
    windows.startAll();
    ready = rig.startServer(kPatience, whyNot);
}

TEST_F(KeysetsOnGnome, TapsOfM1ReachTheNativeWindowInFrontAsItsKeysetSays) {
    using R = RecorderWindows;
    auto& one = world->windows.at("RecorderOne/wayland");
    bringToFront(one);
    ASSERT_TRUE(world->windows.settle(one, R::kShiftedA));
    auto seen = world->windows.tapM1(one, KeysetsRig::kTaps);
    std::vector<std::string> typed = R::presses(seen);
    const auto arrived = std::ranges::count(typed, std::string(R::kShiftedA));
    RecordProperty("taps_arrived", static_cast<int>(arrived));
    EXPECT_GE(arrived, KeysetsRig::kTapsThatMustArrive) << "of " << KeysetsRig::kTaps << " taps";
    EXPECT_EQ(arrived, static_cast<long>(typed.size())) << "other keys arrived too";
    EXPECT_EQ(seen.back(), R::kPlainD) << "the mark key never arrived; last: " << seen.back();
}

TEST_F(KeysetsOnGnome, TheKeysetFollowsEverySwitchBetweenNativeAndXWindows) {
    using R = RecorderWindows;
    struct Step {
        const char* window;
        const char* typed;
    };
    const Step steps[] = {
        {"RecorderThree/x11", R::kShiftedC},
        {"RecorderOne/wayland", R::kShiftedA},  // X to native
        {"RecorderTwo/wayland", R::kShiftedB},  // native to native
        {"RecorderOne/wayland", R::kShiftedA},
        {"RecorderThree/x11", R::kShiftedC},  // native to X
        {"RecorderTwo/wayland", R::kShiftedB},
        // The X window of the native application: the same application, the
        // same keyset.
        {"RecorderOne/x11", R::kShiftedA},
        {"RecorderThree/x11", R::kShiftedC},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.window);
        auto& window = world->windows.at(step.window);
        bringToFront(window);
        ASSERT_TRUE(world->windows.settle(window, step.typed)) << "the keyset never followed";
        EXPECT_EQ(world->windows.tapOnce(window), std::vector<std::string>{step.typed})
            << "the keyset did not stay";
    }
}

}  // namespace KeysetsOnGnomeTest
}  // namespace vnl::driver_tests
