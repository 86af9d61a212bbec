// Which session the programs find, and what a session no backend serves says.

#include <gtest/gtest.h>

#include <sstream>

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
        {"no WAYLAND_DISPLAY", {"", ":5", "/run/user/1", "", ""}, ""},
        {"a socket nobody listens on", {"wayland-9", ":5", silent.folder(), "", ""}, "wayland-9"},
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

constexpr char kUnserved[] = "only X applications";

TEST(DesktopBackends, ALiveCompositorNoBackendServesIsFoundAndSaidToBeNoneServed) {
    test::BareCompositor compositor;
    ASSERT_TRUE(compositor.ok());
    test::ScopedEnv noXWayland("DISPLAY", std::nullopt);
    log::Capture log;
    DesktopSession session = DesktopSession::find({compositor.path(), "", "", "Bare", ""});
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
    EXPECT_NE(all.find("none of the desktops this suite serves"), std::string::npos) << all;
    EXPECT_EQ(all.find("wlroots:"), std::string::npos) << "not a wlroots compositor: " << all;
    const auto said = all.find(kUnserved);
    ASSERT_NE(said, std::string::npos) << all;
    EXPECT_EQ(all.find(kUnserved, said + 1), std::string::npos) << all;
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
    DesktopSession session = DesktopSession::find({silent.path(), ":5", "", "", ""});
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
    EXPECT_EQ(all.find("native Wayland windows"), std::string::npos)
        << "nothing is said unserved yet: " << all;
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
                                                     {"wayland-1", "", "/run/user/1", "Hypo", ""}));
    runloop::Executor loop;
    auto first = backends.makeEventSink(loop);
    auto second = backends.makeEventSink(loop);
    ASSERT_NE(first, nullptr);
    const std::string all = log.all();
    auto said = all.find(kUnserved);
    ASSERT_NE(said, std::string::npos) << all;
    EXPECT_EQ(all.find(kUnserved, said + 1), std::string::npos) << all;
    EXPECT_TRUE(log.contains("(Hypo)")) << "the session is named first: " << all;
    EXPECT_TRUE(log.contains("native Wayland windows nothing")) << all;
}

// A compositor of a family the suite serves, whose backend fails: the one
// short line gives that backend's reason, not those of the backends meant
// for other compositors.
TEST(DesktopBackends, TheLineOfAnUnservedDesktopNamesOnlyTheBackendMeantForIt) {
    test::SilentCompositor nobody;
    test::ScopedEnv noBus("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + nobody.folder() + "/none");
    const struct {
        const char* desktop;
        std::vector<std::string> globals;
        const char* meant;
    } cases[] = {
        {"sway", {"wl_seat", "zwlr_layer_shell_v1"}, "wlroots: "},
        {"KDE", {"wl_seat", "org_kde_kwin_fake_input"}, "KWin: "},
        {"GNOME", {"wl_seat", "gtk_shell1"}, "GNOME: "},
    };
    // GNOME's own reason, with what to do, is the longest.
    constexpr std::size_t kShortLine = 560;
    runloop::Executor loop;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.desktop);
        log::Capture log;
        DesktopBackends backends(
            DesktopSession::wayland(nobody.folder() + "/wayland-none", c.globals,
                                    {"wayland-none", ":1", nobody.folder(), c.desktop, ""}));
        auto sink = backends.makeEventSink(loop);
        std::istringstream all(log.all());
        std::string line;
        while (std::getline(all, line) && line.find(kUnserved) == std::string::npos) {
        }
        ASSERT_FALSE(line.empty()) << log.all();
        EXPECT_NE(line.find(c.meant), std::string::npos) << line;
        for (const char* other : {"wlroots: ", "KWin: ", "GNOME: "}) {
            if (std::string_view(other) != c.meant) {
                EXPECT_EQ(line.find(other), std::string::npos) << line;
            }
        }
        EXPECT_LT(line.size(), kShortLine) << line;
    }
}

TEST(DesktopBackends, OnWaylandThePointerIsOnlyReadAndItsPlaceIsSaidUnknownOnce) {
    log::Capture log;
    DesktopBackends backends(DesktopSession::wayland("/run/user/1/wayland-1", {"wl_seat"},
                                                     {"wayland-1", ":1", "/run/user/1", "sway", ""}));
    auto pointer = backends.makePointerReader("the driver is told (0, 0)");
    EXPECT_FALSE(pointer->pointerPosition());
    EXPECT_FALSE(pointer->pointerPosition());
    EXPECT_FALSE(pointer->delivers());
    const std::string all = log.all();
    const auto said = all.find("the driver is told (0, 0)");
    ASSERT_NE(said, std::string::npos) << all;
    EXPECT_EQ(all.find("the driver is told (0, 0)", said + 1), std::string::npos) << all;
    EXPECT_EQ(all.find(kUnserved), std::string::npos)
        << "reading the pointer opens no backend: " << all;
}

}  // namespace DesktopSessionTest
}  // namespace vnl::desktop
