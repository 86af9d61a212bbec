// Which session the programs find, and what a session no backend serves says.

#include <gtest/gtest.h>

#include "platform/desktop/DesktopBackends.h"
#include "platform/desktop/DesktopSession.h"
#include "platform/events/EventSink.h"
#include "platform/log/Log.h"
#include "platform/runloop/Executor.h"
#include "platform/wayland/WaylandConnection.h"
#include "platform/workspace/Workspace.h"
#include "tests/fixtures/RunOn.h"
#include "tests/fixtures/ScopedEnv.h"
#include "tests/fixtures/wayland/BareCompositor.h"
#include "tests/fixtures/wayland/SilentCompositor.h"

namespace vnl::desktop {
namespace DesktopSessionTest {

struct Case {
    const char* what;
    DesktopSession::Environment environment;
    const char* said;  // in the log; nothing when empty
};

TEST(DesktopSession, WithoutALiveCompositorTheX11DisplayIsFollowed) {
    test::SilentCompositor silent;
    const Case cases[] = {
        {"no WAYLAND_DISPLAY", {"", ":5", "/run/user/1", ""}, ""},
        {"a socket nobody listens on", {"wayland-9", ":5", silent.folder(), ""}, "wayland-9"},
    };
    for (const Case& c : cases) {
        log::Capture log;
        DesktopSession session = DesktopSession::find(c.environment);
        EXPECT_EQ(session.kind(), DesktopSession::Kind::X11) << c.what;
        EXPECT_EQ(session.xDisplay(), ":5") << c.what;
        if (*c.said != '\0') {
            EXPECT_TRUE(log.contains(c.said)) << c.what << ": " << log.all();
            EXPECT_TRUE(log.contains("as in an X11 session")) << c.what;
        }
    }
}

TEST(DesktopBackends, ALiveCompositorNoBackendServesIsFoundAndEachBackendSaysWhyNot) {
    test::BareCompositor compositor;
    ASSERT_TRUE(compositor.ok());
    test::ScopedEnv noXWayland("DISPLAY", std::nullopt);
    log::Capture log;
    DesktopSession session = DesktopSession::find({compositor.path(), "", "", "Bare"});
    ASSERT_EQ(session.kind(), DesktopSession::Kind::Wayland);
    EXPECT_TRUE(session.offers("wl_seat"));
    EXPECT_FALSE(session.offers("zwp_virtual_keyboard_manager_v1"));

    DesktopBackends backends(session);
    runloop::Executor loop;
    loop.start();
    auto workspace = test::runOn(loop, [&] { return backends.makeWorkspace(loop); });
    auto sink = test::runOn(loop, [&] { return backends.makeEventSink(loop); });
    EXPECT_FALSE(sink->delivers()) << "no XWayland either: the events reach nothing";
    const std::string all = log.all();
    EXPECT_NE(all.find("wlroots: the compositor lists no windows to clients"), std::string::npos)
        << all;
    const auto said = all.find("offers none of the ways in");
    ASSERT_NE(said, std::string::npos) << all;
    EXPECT_EQ(all.find("offers none of the ways in", said + 1), std::string::npos) << all;
    test::runOn(loop, [&] { workspace.reset(); });
    loop.stop();
    loop.join();
}

// A compositor that does not answer at the start decides nothing: the
// session is a Wayland one still, XWayland serves meanwhile (said once for
// each need), and the compositor is asked again on the loop, which no
// question holds.
TEST(DesktopBackends, ACompositorThatHasNotAnsweredIsWaitedForWithXWaylandMeanwhile) {
    test::SilentCompositor silent;
    test::ScopedEnv noXWayland("DISPLAY", std::nullopt);
    log::Capture log;
    DesktopSession session = DesktopSession::find({silent.path(), ":5", "", ""});
    ASSERT_EQ(session.kind(), DesktopSession::Kind::Wayland);
    EXPECT_FALSE(session.answered());
    EXPECT_TRUE(log.contains("did not list its globals within")) << log.all();

    DesktopBackends backends(session);
    runloop::Executor loop;
    loop.start();
    const auto before = std::chrono::steady_clock::now();
    auto sink = test::runOn(loop, [&] { return backends.makeEventSink(loop); });
    auto workspace = test::runOn(loop, [&] { return backends.makeWorkspace(loop); });
    EXPECT_LT(std::chrono::steady_clock::now() - before,
              wayland::WaylandConnection::kRoundTripDeadline)
        << "no wait for the silent compositor";
    const std::string all = log.all();
    for (const char* said : {"until it answers, keys, clicks and scrolls from the surface reach "
                             "only X applications (through XWayland, display \":5\")",
                             "until it answers, the keyset follows only X applications"}) {
        const auto at = all.find(said);
        EXPECT_NE(at, std::string::npos) << all;
        EXPECT_EQ(all.find(said, at + 1), std::string::npos) << all;
    }
    EXPECT_EQ(all.find("offers none of the ways in"), std::string::npos) << all;
    test::runOn(loop, [&] {
        sink.reset();
        workspace.reset();
    });
    loop.stop();
    loop.join();
}

TEST(DesktopBackends, AWaylandSessionNoBackendServesSaysSoOnceAndKeepsXWayland) {
    log::Capture log;
    DesktopBackends backends(DesktopSession::wayland("/run/user/1/wayland-1", {"wl_seat"},
                                                     {"wayland-1", "", "/run/user/1", "Hypo"}));
    runloop::Executor loop;
    auto first = backends.makeEventSink(loop);
    auto second = backends.makeEventSink(loop);
    ASSERT_NE(first, nullptr);
    const std::string all = log.all();
    auto said = all.find("offers none of the ways in");
    ASSERT_NE(said, std::string::npos) << all;
    EXPECT_EQ(all.find("offers none of the ways in", said + 1), std::string::npos) << all;
    EXPECT_TRUE(log.contains("(Hypo)")) << all;
    EXPECT_TRUE(log.contains("native Wayland windows get nothing")) << all;
}

TEST(DesktopBackends, OnWaylandThePointerIsOnlyReadAndItsPlaceIsSaidUnknownOnce) {
    log::Capture log;
    DesktopBackends backends(DesktopSession::wayland("/run/user/1/wayland-1", {"wl_seat"},
                                                     {"wayland-1", ":1", "/run/user/1", "sway"}));
    auto pointer = backends.makePointerReader("the driver is told (0, 0)");
    EXPECT_FALSE(pointer->pointerPosition());
    EXPECT_FALSE(pointer->pointerPosition());
    EXPECT_FALSE(pointer->delivers());
    const std::string all = log.all();
    const auto said = all.find("the driver is told (0, 0)");
    ASSERT_NE(said, std::string::npos) << all;
    EXPECT_EQ(all.find("the driver is told (0, 0)", said + 1), std::string::npos) << all;
    EXPECT_EQ(all.find("offers none of the ways in"), std::string::npos)
        << "reading the pointer opens no backend: " << all;
}

}  // namespace DesktopSessionTest
}  // namespace vnl::desktop
