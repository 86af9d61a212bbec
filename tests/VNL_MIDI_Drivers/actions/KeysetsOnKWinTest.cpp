// The surface on KDE Plasma's compositor, along the whole road: a private
// headless KWin with XWayland that grants the built midi-server its fake
// input and window list as the installer does, midi-server with the driver
// plug-in, the unit simulator, and recording windows of three applications,
// native (Wayland) and X (XWayland). Each application's keyset gives M1 its
// own key; the driver must type it into the window in front, and follow
// every switch. The KWin is the system's (Plasma 5), or with
// VNL_KWIN_OF_DEBIAN13 set the one of Debian 13's root (Plasma 6).

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/VNL_MIDI_Drivers/actions/KeysetsRig.h"
#include "tests/fixtures/Bounds.h"
#include "tests/fixtures/kwin/KWinServer.h"
#include "tests/fixtures/servers/ChildProcess.h"

namespace vnl::driver_tests {
namespace KeysetsOnKWinTest {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// What the recording window writes for the stored keys.
constexpr char kShiftedA[] = "key A shift";
constexpr char kShiftedB[] = "key B shift";
constexpr char kShiftedC[] = "key C shift";
constexpr char kPlainD[] = "key d plain";
constexpr char kPlainX[] = "key x plain";

// A bound for one step on a busy machine: only a failure waits it out.
constexpr auto kPatience = vnl::test::kEventBound;
constexpr auto kPollStep = 10ms;
constexpr auto kReadyPatience = 500ms;
constexpr char kNewerKWin[] = "VNL_KWIN_OF_DEBIAN13";

const std::string& kOne = KeysetsRig::kOne;
const std::string& kTwo = KeysetsRig::kTwo;
const std::string& kThree = KeysetsRig::kThree;
constexpr std::uint32_t kTappedKey = KeysetsRig::kTappedKey;
constexpr std::uint32_t kMarkKey = KeysetsRig::kMarkKey;
constexpr std::uint32_t kReadyKey = KeysetsRig::kReadyKey;
constexpr int kTaps = KeysetsRig::kTaps;
constexpr int kTapsThatMustArrive = KeysetsRig::kTapsThatMustArrive;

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
        if (std::getenv(kNewerKWin) == nullptr) {
            if (test::KWinServer::available()) {
                world = std::make_unique<World>(std::nullopt);
            }
            return;
        }
        auto root = test::NewerDesktopRoot::find();
        if (!root || !test::KWinServer::available(*root)) {
            whyNoWorld = root ? "Debian 13's root has no KWin" : test::NewerDesktopRoot::whyMissing();
            return;
        }
        world = std::make_unique<World>(root);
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
        ~World() { rig.stopServer(); }
        void start(const std::string& id, Platform platform);

        KeysetsRig rig;
        // midi-server is granted KWin's fake input and window list.
        test::KWinServer kwin;
        std::map<std::string, std::unique_ptr<Window>> windows;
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

    static void tap(std::uint32_t key) { world->rig.tap(key); }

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
    static inline std::string whyNoWorld = "KWin, XWayland or dbus-daemon is not installed";
};

KeysetsOnKWin::World::World(std::optional<test::NewerDesktopRoot> root)
    : kwin({MIDI_SERVER_PATH}, std::move(root)) {
    if (kwin.waylandSocket().empty()) {
        whyNot = "KWin did not start:\n" + kwin.log();
        return;
    }
    setenv("WAYLAND_DISPLAY", kwin.waylandSocket().c_str(), 1);
    setenv("DISPLAY", kwin.xDisplay().c_str(), 1);
    if (!rig.enter("KDE")) {
        whyNot = "no private world";
        return;
    }
    WriteDesktopEntries(rig.root() / "data/applications");
    start(kOne, Platform::X);
    start(kThree, Platform::X);
    start(kTwo, Platform::Wayland);
    start(kOne, Platform::Wayland);
    ready = rig.startServer(kPatience, whyNot);
}

void KeysetsOnKWin::World::start(const std::string& id, Platform platform) {
    auto made = std::make_unique<Window>(kwin, rig.root().path(), id, platform);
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

// KWin lists a new X window only once it has drawn it, long after it made it
// active: its application's keyset comes all the same.
TEST_F(KeysetsOnKWin, ANewlyOpenedXWindowGetsItsOwnKeyset) {
    Window& one = window(kOne, Platform::Wayland);
    bringToFront(one);
    ASSERT_EQ(settle(one, kShiftedA), std::vector<std::string>{kShiftedA})
        << "the keyset never followed";
    Window opened(world->kwin, world->rig.root().path(), kTwo, Platform::X);
    const auto shown = opened.until("focus", kPatience);
    ASSERT_FALSE(shown.empty() || shown.back() != "focus") << "the new window never came up";
    EXPECT_EQ(settle(opened, kShiftedB), std::vector<std::string>{kShiftedB})
        << "the new window's keyset never came";
}

}  // namespace KeysetsOnKWinTest
}  // namespace vnl::driver_tests

