// The surface on a wlroots desktop, along the whole road: a private headless
// sway with XWayland (the system's, then Debian 13's sway 1.10), midi-server with the driver
// plug-in, the unit simulator, and recording windows of three applications, native (Wayland) and X
// (XWayland). Each application's keyset gives M1 its own key; the driver must type it into the
// window in front, and follow every switch.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "tests/VNL_MIDI_Drivers/actions/KeysetsRig.h"
#include "tests/VNL_MIDI_Drivers/actions/RecorderWindows.h"
#include "tests/fixtures/servers/NewerDesktopRoot.h"
#include "tests/fixtures/wayland/SwayServer.h"

namespace vnl::driver_tests {
namespace KeysetsOnSwayTest {

using namespace std::chrono_literals;
using Window = RecorderWindows::Window;

// A bound for one step on a busy machine: only a failure waits it out.
constexpr auto kPatience = 20s;

// The sways the tests run on: each type a test suite of its own, with one
// compositor for all its tests.
struct SystemSway {
    static std::optional<test::NewerDesktopRoot> root() { return std::nullopt; }
    static std::string whyMissing() { return "sway is not installed"; }
    static bool available() { return test::SwayServer::available(); }
};
struct Debian13Sway {
    static std::optional<test::NewerDesktopRoot> root() { return test::NewerDesktopRoot::find(); }
    static std::string whyMissing() {
        const auto found = root();
        return found ? "the root of Debian 13 has no sway" : test::NewerDesktopRoot::whyMissing();
    }
    static bool available() {
        const auto found = root();
        return found && test::SwayServer::available(*found);
    }
};

template <class Sway>
class KeysetsOnSway : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (!Sway::available()) {
            return;
        }
        world = std::make_unique<World>(Sway::root());
    }
    static void TearDownTestSuite() { world.reset(); }
    void SetUp() override {
        if (!world) {
            GTEST_SKIP() << Sway::whyMissing();
        }
        ASSERT_TRUE(world->ready) << world->whyNot;
    }

    struct World {
        explicit World(std::optional<test::NewerDesktopRoot> root);
        ~World() { rig.stopServer(); }

        KeysetsRig rig;
        test::SwayServer sway;
        RecorderWindows windows{rig, sway.clientsFolder(), kPatience};
        bool ready = false;
        std::string whyNot;
    };

    // Focuses the window and waits until the keys of the surface reach it.
    static void bringToFront(Window& window, const std::string& criteria) {
        ASSERT_TRUE(world->sway.focus(criteria)) << criteria;
        ASSERT_TRUE(
            world->windows.tapUntil(window, KeysetsRig::kReadyKey, RecorderWindows::kPlainX))
            << criteria << ": the ready key never arrived";
    }

    static inline std::unique_ptr<World> world;
};

template <class Sway>
KeysetsOnSway<Sway>::World::World(std::optional<test::NewerDesktopRoot> root)
    : sway(std::move(root)) {
    if (!sway.ok()) {
        whyNot = "sway did not start: " + sway.log();
        return;
    }
    setenv("WAYLAND_DISPLAY", sway.waylandDisplay().c_str(), 1);
    setenv("DISPLAY", sway.xDisplay().c_str(), 1);
    if (!rig.enter("sway")) {
        whyNot = "no private world";
        return;
    }
    RecorderWindows::writeDesktopEntries(rig.root() / "data/applications");
    windows.startAll();
    ready = rig.startServer(kPatience, whyNot);
}

class SwayName {
  public:
    template <class Sway>
    static std::string GetName(int) {
        return std::is_same_v<Sway, SystemSway> ? "System" : "Debian13";
    }
};
using Sways = ::testing::Types<SystemSway, Debian13Sway>;
TYPED_TEST_SUITE(KeysetsOnSway, Sways, SwayName);

TYPED_TEST(KeysetsOnSway, TapsOfM1ReachTheNativeWindowInFrontAsItsKeysetSays) {
    using R = RecorderWindows;
    auto& one = this->world->windows.at("RecorderOne/wayland");
    this->bringToFront(one, "app_id=\"" + KeysetsRig::kOne + "\"");
    ASSERT_TRUE(this->world->windows.settle(one, R::kShiftedA));
    auto seen = this->world->windows.tapM1(one, KeysetsRig::kTaps);
    std::vector<std::string> typed = R::presses(seen);
    const auto arrived = std::ranges::count(typed, std::string(R::kShiftedA));
    EXPECT_GE(arrived, KeysetsRig::kTapsThatMustArrive) << "of " << KeysetsRig::kTaps << " taps";
    EXPECT_EQ(arrived, static_cast<long>(typed.size())) << "other keys arrived too";
    EXPECT_EQ(seen.back(), R::kPlainD) << "the mark key never arrived; last: " << seen.back();
}

TYPED_TEST(KeysetsOnSway, TheKeysetFollowsEverySwitchBetweenNativeAndXWindows) {
    using R = RecorderWindows;
    const std::string one = "app_id=\"" + KeysetsRig::kOne + "\"";
    const std::string two = "app_id=\"" + KeysetsRig::kTwo + "\"";
    struct Step {
        const char* window;
        std::string criteria;
        const char* typed;
    };
    const Step steps[] = {
        {"RecorderThree/x11", "class=\"RecorderThree\"", R::kShiftedC},
        {"RecorderOne/wayland", one, R::kShiftedA},
        {"RecorderTwo/wayland", two, R::kShiftedB},
        {"RecorderOne/wayland", one, R::kShiftedA},
        {"RecorderThree/x11", "class=\"RecorderThree\"", R::kShiftedC},
        {"RecorderTwo/wayland", two, R::kShiftedB},
        // The X window of the native application: the same application, the
        // same keyset.
        {"RecorderOne/x11", "class=\"RecorderOne\"", R::kShiftedA},
        {"RecorderThree/x11", "class=\"RecorderThree\"", R::kShiftedC},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.window);
        auto& window = this->world->windows.at(step.window);
        this->bringToFront(window, step.criteria);
        ASSERT_TRUE(this->world->windows.settle(window, step.typed)) << "the keyset never followed";
        EXPECT_EQ(this->world->windows.tapOnce(window), std::vector<std::string>{step.typed})
            << "the keyset did not stay";
    }
}

}  // namespace KeysetsOnSwayTest
}  // namespace vnl::driver_tests
