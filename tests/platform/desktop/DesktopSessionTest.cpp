// Which session the programs find, and what a session no backend serves says.

#include <gtest/gtest.h>

#include "platform/desktop/DesktopBackends.h"
#include "platform/desktop/DesktopSession.h"
#include "platform/events/EventSink.h"
#include "platform/log/Log.h"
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
        {"a compositor that never answers", {silent.path(), ":5", "", ""}, "did not list"},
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

TEST(DesktopBackends, AWaylandSessionNoBackendServesSaysSoOnceAndKeepsXWayland) {
    log::Capture log;
    DesktopBackends backends(DesktopSession::wayland("/run/user/1/wayland-1", {"wl_seat"},
                                                     {"wayland-1", "", "/run/user/1", "Hypo"}));
    auto first = backends.makeEventSink();
    auto second = backends.makeEventSink();
    ASSERT_NE(first, nullptr);
    const std::string all = log.all();
    auto said = all.find("offers none of the ways in");
    ASSERT_NE(said, std::string::npos) << all;
    EXPECT_EQ(all.find("offers none of the ways in", said + 1), std::string::npos) << all;
    EXPECT_TRUE(log.contains("(Hypo)")) << all;
    EXPECT_TRUE(log.contains("native Wayland windows get nothing")) << all;
}

}  // namespace DesktopSessionTest
}  // namespace vnl::desktop
