// The wlroots backends on a private headless sway with XWayland, with
// recording windows native (Wayland) and X: the window list follows every
// switch and names one application the same in both, and the virtual
// keyboard and pointer reach the window in front as XTest does on X11.

#include <gtest/gtest.h>

#include <mutex>

#include "platform/events/EventSink.h"
#include "platform/runloop/Executor.h"
#include "platform/wayland/WlrootsEventSink.h"
#include "platform/wayland/WlrootsWorkspace.h"
#include "tests/fixtures/RunOn.h"
#include "tests/fixtures/desktop/SinkOnLoop.h"
#include "tests/fixtures/desktop/XdgDataFolders.h"
#include "tests/fixtures/wayland/RecorderWindowProcess.h"
#include "tests/fixtures/wayland/SwayServer.h"

namespace vnl::wayland {
namespace WlrootsOnSwayTest {

using namespace std::chrono_literals;
using test::RecorderWindowProcess;
using Platform = RecorderWindowProcess::Platform;

constexpr auto kPatience = 20s;
const std::string kEditor = "org.example.Editor";
const std::string kViewer = "org.example.Viewer";

struct World {
    World() {
        RecorderWindowProcess::writeDesktopEntry(folders.home() / "applications", kEditor,
                                                 "Editor", "EdIt");
        RecorderWindowProcess::writeDesktopEntry(folders.home() / "applications", kViewer,
                                                 "Viewer", "");
        if (!sway.ok()) {
            return;
        }
        setenv("WAYLAND_DISPLAY", sway.waylandDisplay().c_str(), 1);
        setenv("DISPLAY", sway.xDisplay().c_str(), 1);
        editorX = start("Editor", kEditor, Platform::X11);
        viewer = start("Viewer", kViewer, Platform::Wayland);
        editor = start("Editor", kEditor, Platform::Wayland);
        executor.start();
    }
    ~World() {
        executor.stop();
        executor.join();
    }
    std::unique_ptr<RecorderWindowProcess> start(const std::string& name, const std::string& appId,
                                                 Platform platform) {
        auto window = std::make_unique<RecorderWindowProcess>(RECORDER_WINDOW,
                                                              sway.clientsFolder(), name, appId,
                                                              platform);
        window->until([](const std::string& line) { return line == "focus in"; }, kPatience);
        return window;
    }

    test::XdgDataFolders folders;
    test::SwayServer sway;
    std::unique_ptr<RecorderWindowProcess> editorX;
    std::unique_ptr<RecorderWindowProcess> viewer;
    std::unique_ptr<RecorderWindowProcess> editor;
    runloop::Executor executor;
};

class WlrootsOnSway : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (test::SwayServer::available()) {
            world = new World;
        }
    }
    static void TearDownTestSuite() {
        delete world;
        world = nullptr;
    }
    void SetUp() override {
        if (world == nullptr) {
            GTEST_SKIP() << "sway is not installed";
        }
        ASSERT_TRUE(world->sway.ok()) << world->sway.log();
    }

    static World* world;
};

World* WlrootsOnSway::world = nullptr;

class FrontLog {
  public:
    void add(const workspace::AppIdentity& front) {
        std::lock_guard lock(mutex_);
        seen_.push_back(front);
    }
    // Waits for the handler to report this application in front.
    bool waitFor(const std::string& bundleId) {
        const auto end = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < end) {
            {
                std::lock_guard lock(mutex_);
                if (!seen_.empty() && seen_.back().bundleId == bundleId) {
                    return true;
                }
            }
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }
    std::vector<workspace::AppIdentity> seen() {
        std::lock_guard lock(mutex_);
        return seen_;
    }

  private:
    std::mutex mutex_;
    std::vector<workspace::AppIdentity> seen_;
};

TEST_F(WlrootsOnSway, TheWindowListFollowsEverySwitchAndNamesOneApplicationOnce) {
    FrontLog log;
    std::unique_ptr<WlrootsWorkspace> workspace;
    std::string whyNot;
    test::runOn(world->executor, [&] {
        workspace = WlrootsWorkspace::open(world->sway.waylandDisplay(), world->executor, whyNot);
        if (workspace) {
            workspace->setFrontAppHandler([&](const workspace::AppIdentity& front) { log.add(front); });
        }
    });
    ASSERT_NE(workspace, nullptr) << whyNot;
    auto frontNow = [&] {
        return test::runOn(world->executor, [&] { return workspace->frontApplication(); });
    };
    EXPECT_EQ(frontNow().bundleId, kEditor) << "the window mapped last is in front";

    struct Step {
        std::string criteria;
        std::string bundleId;
    };
    const Step steps[] = {
        {"app_id=\"" + kViewer + "\"", kViewer},   // native to native
        {"class=\"Editor\"", kEditor},             // native to X
        {"app_id=\"" + kViewer + "\"", kViewer},   // X to native
    };
    for (const Step& step : steps) {
        ASSERT_TRUE(world->sway.focus(step.criteria)) << step.criteria;
        EXPECT_TRUE(log.waitFor(step.bundleId)) << step.criteria;
    }
    const auto seen = log.seen();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1].signature, plist::fourCCFromString("EdIt")) << "the X window's identity";
    auto running = test::runOn(world->executor, [&] { return workspace->runningApplications(); });
    ASSERT_EQ(running.size(), 2u) << "the Editor's native and X windows are one application";
    test::runOn(world->executor, [&] { workspace.reset(); });
}

// Types a plain d until the window reports it: the keys a new virtual
// keyboard sends while the window takes the keyboard focus again (a
// keyboard that left the seat takes it away for a moment) can be lost.
bool typeUntilItArrives(events::EventSink& sink, RecorderWindowProcess& window) {
    constexpr std::uint16_t kKeyCodeD = 0x02;
    constexpr char kPlainD[] = "key release 68 0 d";
    const auto end = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < end) {
        sink.keyDown(kKeyCodeD, 0);
        sink.keyUp(kKeyCodeD, 0);
        auto seen = window.until(
            [](const std::string& line) { return line.starts_with("key release 68 "); }, 200ms);
        if (!seen.empty() && seen.back().starts_with("key release 68 ")) {
            return seen.back() == kPlainD;
        }
    }
    return false;
}

TEST_F(WlrootsOnSway, KeysWithModifiersAndThePointerReachTheNativeWindowInFront) {
    ASSERT_TRUE(world->sway.focus("app_id=\"" + kEditor + "\""));
    RecorderWindowProcess& window = *world->editor;
    const std::string socket = world->sway.waylandDisplay();
    auto openPeer = [socket](runloop::Executor& loop, std::string& whyNot) {
        return WlrootsEventSink::open(socket, loop, whyNot);
    };
    std::string whyNot;
    auto sink = test::SinkOnLoop::open(openPeer, whyNot);
    ASSERT_NE(sink, nullptr) << whyNot;
    auto typeKey = [&](std::uint16_t code, events::ModifierFlags modifiers) {
        sink->keyDown(code, modifiers);
        sink->keyUp(code, 0);
    };
    ASSERT_TRUE(typeUntilItArrives(*sink, window));
    window.take();
    // Stored codes: 0x00 a, 0x12 1, 0x08 c, 0x0E e; not d, which a d sent
    // late above could stand for.
    typeKey(0x00, events::kShiftFlag);
    typeKey(0x12, events::kShiftFlag);
    typeKey(0x08, events::kCommandFlag);
    typeKey(0x0E, 0);
    auto lines = window.until([](const std::string& line) { return line.starts_with("key press 69 "); },
                              kPatience);
    std::vector<std::string> typed;
    std::ranges::copy_if(lines, std::back_inserter(typed), [](const std::string& line) {
        return line.starts_with("key press") && !line.starts_with("key press 1677") &&
               !line.starts_with("key press 68 ");
    });
    EXPECT_EQ(typed, (std::vector<std::string>{"key press 65 2000000 A", "key press 33 2000000 !",
                                               "key press 67 4000000 \x03", "key press 69 0 e"}))
        << ::testing::PrintToString(lines);

    // Sway tiles the windows side by side in the order they mapped: the
    // native Editor, mapped last, holds the right third. A click in it,
    // then a wheel click up.
    constexpr events::Point kInTheEditor{1180, 500};
    sink->mouseDown(kInTheEditor, 0);
    sink->mouseUp(kInTheEditor, 0);
    sink->scroll(events::WheelAccumulator::kPixelsPerClick, 0);
    lines = window.until([](const std::string& line) { return line.starts_with("wheel"); }, kPatience);
    std::vector<std::string> pointer;
    std::ranges::copy_if(lines, std::back_inserter(pointer), [](const std::string& line) {
        return line.starts_with("button") || line.starts_with("wheel");
    });
    ASSERT_EQ(pointer.size(), 3u) << ::testing::PrintToString(lines);
    EXPECT_TRUE(pointer[0].starts_with("button press 1 ")) << pointer[0];
    EXPECT_TRUE(pointer[1].starts_with("button release 1 ")) << pointer[1];
    EXPECT_EQ(pointer[2], "wheel 120 0");

    // A key left down with its modifier is released with the sink.
    sink->keyDown(0x00, events::kShiftFlag);
    sink.reset();
    auto fresh = test::SinkOnLoop::open(openPeer, whyNot);
    ASSERT_NE(fresh, nullptr) << whyNot;
    EXPECT_TRUE(typeUntilItArrives(*fresh, window)) << "a modifier stayed down";
}

}  // namespace WlrootsOnSwayTest
}  // namespace vnl::wayland
