// The wlroots backends on a private headless sway with XWayland, with
// recording windows native (Wayland) and X: the window list follows every
// switch and names one application the same in both, and the virtual
// keyboard and pointer reach the window in front as XTest does on X11.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>

#include "platform/events/EventSink.h"
#include "platform/runloop/Executor.h"
#include "platform/wayland/WlrootsEventSink.h"
#include "platform/wayland/WlrootsWorkspace.h"
#include "platform/x11/XTestEventSink.h"
#include "tests/fixtures/Bounds.h"
#include "tests/fixtures/Eventually.h"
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

constexpr auto kPatience = vnl::test::kEventBound;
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
    // The session's wlroots sink, held back and reconnected as the suite
    // drives it.
    static test::SinkOnLoop::OpenPeer openPeer() {
        return [socket = world->sway.waylandDisplay()](runloop::Executor& loop,
                                                       std::string& whyNot) {
            return WlrootsEventSink::open(socket, loop, whyNot);
        };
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
    std::string whyNot;
    auto sink = test::SinkOnLoop::open(openPeer(), whyNot);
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
    auto fresh = test::SinkOnLoop::open(openPeer(), whyNot);
    ASSERT_NE(fresh, nullptr) << whyNot;
    EXPECT_TRUE(typeUntilItArrives(*fresh, window)) << "a modifier stayed down";
}

// The window-local place of the next press the window reports.
std::string nextPress(RecorderWindowProcess& window,
                      std::chrono::milliseconds patience = kPatience) {
    const std::string press = "button press 1 ";
    auto lines = window.until([&](const std::string& line) { return line.starts_with(press); },
                              patience);
    if (lines.empty() || !lines.back().starts_with(press)) {
        return "none: " + ::testing::PrintToString(lines);
    }
    return lines.back().substr(press.size());
}

// Clicks at the point until the window reports a press (at `expected`,
// when given) and returns the last place reported: as with keys, a press a
// new virtual pointer sends while it joins the seat can be lost, and sway
// moves a window only once the window has taken its new size.
std::string clickUntilItArrives(events::EventSink& sink, RecorderWindowProcess& window,
                                events::Point point, const std::string& expected = {}) {
    const auto end = std::chrono::steady_clock::now() + kPatience;
    std::string seen = "none";
    while ((seen.starts_with("none") || (!expected.empty() && seen != expected)) &&
           std::chrono::steady_clock::now() < end) {
        sink.mouseDown(point, 0);
        sink.mouseUp(point, 0);
        seen = nextPress(window, 200ms);
    }
    return seen;
}

TEST_F(WlrootsOnSway, AClickAtThePointerLandsWhereThePointerStood) {
    ASSERT_TRUE(world->sway.focus("app_id=\"" + kEditor + "\""));
    RecorderWindowProcess& window = *world->editor;
    std::string whyNot;
    auto sink = test::SinkOnLoop::open(openPeer(), whyNot);
    ASSERT_NE(sink, nullptr) << whyNot;
    window.take();
    constexpr events::Point kThere{1100, 420};
    const std::string there = clickUntilItArrives(*sink, window, kThere);
    ASSERT_FALSE(there.starts_with("none")) << there;

    sink->mouseMove({kThere.x - 40, kThere.y + 25}, 0);
    sink->mouseMoveBy(40, -25, 0);
    sink->mouseDownHere(0);
    sink->mouseUpHere(0);
    EXPECT_EQ(nextPress(window), there);
}

// sway's IPC tells each window's frame: a click at a place in the front
// window's frame lands at that place in the window, native or X; without
// sway's IPC the workspace tells no frames and says why.
TEST_F(WlrootsOnSway, AClickInTheFrontWindowsFrameLandsThereNativeOrX) {
    std::unique_ptr<WlrootsWorkspace> workspace;
    std::unique_ptr<WlrootsWorkspace> withoutIpc;
    std::string whyNot;
    test::runOn(world->executor, [&] {
        workspace = WlrootsWorkspace::open(world->sway.waylandDisplay(), world->executor, whyNot,
                                           world->sway.swaySocket());
        withoutIpc = WlrootsWorkspace::open(world->sway.waylandDisplay(), world->executor, whyNot);
    });
    ASSERT_TRUE(workspace && withoutIpc) << whyNot;
    auto sink = test::SinkOnLoop::open(openPeer(), whyNot);
    ASSERT_NE(sink, nullptr) << whyNot;

    struct Case {
        const char* what;
        std::string criteria;
        RecorderWindowProcess* window;
    };
    const Case cases[] = {
        {"native", "app_id=\"" + kEditor + "\"", world->editor.get()},
        {"X", "class=\"Editor\"", world->editorX.get()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(world->sway.focus(c.criteria));
        std::optional<workspace::WindowFrame> front;
        auto focused = [&] {
            auto frames = test::runOn(world->executor, [&] { return workspace->frontWindowFrames(); });
            front.reset();
            if (frames && !frames->empty()) {
                front = frames->front();
            }
            return front && front->width > 0 &&
                   test::runOn(world->executor, [&] { return workspace->frontApplication(); })
                           .bundleId == kEditor;
        };
        ASSERT_TRUE(test::eventually(focused, kPatience));
        EXPECT_EQ(front->title, "Editor");
        c.window->take();
        EXPECT_EQ(clickUntilItArrives(*sink, *c.window, {front->x + 30, front->y + 40}, "30 40"),
                  "30 40");
    }
    EXPECT_FALSE(test::runOn(world->executor, [&] { return withoutIpc->frontWindowFrames(); }));
    EXPECT_NE(withoutIpc->whyNoWindowFrames().find("SWAYSOCK"), std::string::npos);
    test::runOn(world->executor, [&] {
        workspace.reset();
        withoutIpc.reset();
    });
}

uid_t ownerOf(const std::filesystem::path& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? status.st_uid : geteuid();
}

// Keys sent to XWayland reach an X window only while one is active: with a
// native window in front they reach no application, and are counted so.
TEST_F(WlrootsOnSway, KeysSentToXWaylandWithANativeWindowInFrontAreCountedUndelivered) {
    // XWayland admits only the compositor's user, which the connection's
    // credentials tell as it is made.
    const uid_t user = geteuid();
    const std::filesystem::path home = world->sway.clientsFolder();
    ASSERT_EQ(seteuid(std::filesystem::exists(home) ? ownerOf(home) : user), 0);
    x11::XTestEventSink xwayland(world->sway.xDisplay());
    ASSERT_EQ(seteuid(user), 0);
    ASSERT_TRUE(xwayland.delivers());
    constexpr std::uint16_t kShiftKey = 0x38;
    const struct {
        const char* what;
        std::string criteria;
        bool reaches;
    } cases[] = {
        {"native in front", "app_id=\"" + kViewer + "\"", false},
        {"X in front", "class=\"Editor\"", true},
        {"native again", "app_id=\"" + kEditor + "\"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(world->sway.focus(c.criteria));
        // The compositor names the active X window once the focus has moved.
        auto counted = [&] {
            const std::uint64_t before = xwayland.undelivered();
            xwayland.keyDown(kShiftKey, 0);
            xwayland.keyUp(kShiftKey, 0);
            return (xwayland.undelivered() == before) == c.reaches;
        };
        EXPECT_TRUE(test::eventually(counted, kPatience));
    }
}

// wlroots tells every output's place only through xdg-output (wl_output says
// 0,0 for each): with a second output to the right, a point on either lands
// where it is meant to, for a sink opened before the output came (followed
// as it comes) and for one opened after. The Viewer floats without border
// at a known place, so a press's window-local place tells where it landed.
TEST_F(WlrootsOnSway, PointsLandWhereTheyAreMeantOnTwoOutputsAlsoAfterOneIsAdded) {
    std::string whyNot;
    auto before = test::SinkOnLoop::open(openPeer(), whyNot);
    ASSERT_NE(before, nullptr) << whyNot;
    ASSERT_TRUE(world->sway.command("create_output"));
    ASSERT_TRUE(world->sway.command("output HEADLESS-2 resolution 800x600 position 1280 0"));
    auto after = test::SinkOnLoop::open(openPeer(), whyNot);
    ASSERT_NE(after, nullptr) << whyNot;
    const std::string viewer = "[app_id=\"" + kViewer + "\"] ";
    ASSERT_TRUE(world->sway.command(viewer + "floating enable, border none, resize set 400 300"));
    RecorderWindowProcess& window = *world->viewer;

    struct Place {
        const char* what;
        events::Point window;  // its top left corner in the layout
        events::Point click;
    };
    const Place places[] = {
        {"the first output", {500, 400}, {600, 500}},
        {"the added output", {1380, 100}, {1480, 200}},
    };
    for (const Place& place : places) {
        ASSERT_TRUE(world->sway.command(viewer + "move absolute position " +
                                        std::to_string(int(place.window.x)) + " " +
                                        std::to_string(int(place.window.y)) + ", focus"));
        for (test::SinkOnLoop* sink : {before.get(), after.get()}) {
            SCOPED_TRACE(std::string(place.what) + (sink == before.get() ? ", sink opened before"
                                                                          : ", sink opened after"));
            window.take();
            EXPECT_EQ(clickUntilItArrives(*sink, window, place.click, "100 100"), "100 100");
        }
    }
}

}  // namespace WlrootsOnSwayTest
}  // namespace vnl::wayland
