// Errors of requests sent without waiting: logged, never the end of the
// process; a trap still gets the errors of its own requests.

// GoogleTest before any X header: X defines macros (None, Bool) that clash.
#include <gtest/gtest.h>

#include "platform/x11/XDisplayConnection.h"

#include <X11/extensions/XTest.h>

#include "platform/x11/XErrorTrap.h"
#include "platform/log/Log.h"
#include "tests/fixtures/servers/XvfbServer.h"
#include "tests/support/Occurrences.h"

namespace vnl::x11 {
namespace {

using vnl::test_support::occurrences;

constexpr char kRefused[] = "refused a request (X error 2, request ";  // BadValue

TEST(XDisplayConnection, AnUntrappedErrorIsLoggedAndTheProcessGoesOn) {
    if (!vnl::test::XvfbServer::available()) {
        GTEST_SKIP() << "Xvfb is not installed";
    }
    vnl::test::XvfbServer server;
    ASSERT_FALSE(server.display().empty());
    XDisplayConnection connection(server.display());
    ASSERT_TRUE(connection.alive());
    Display* display = connection.display();
    // Xlib's own handler, which ends the process.
    XErrorHandler before = XSetErrorHandler(nullptr);
    log::Capture capture;

    XTestFakeKeyEvent(display, 0, True, CurrentTime);  // keycode 0
    XFlush(display);
    XSync(display, False);
    EXPECT_EQ(occurrences(capture.all(), kRefused), 1u) << capture.all();

    {
        XErrorTrap trap(display);
        XTestFakeKeyEvent(display, 0, True, CurrentTime);
        EXPECT_EQ(trap.sync(), BadValue);
    }
    EXPECT_EQ(occurrences(capture.all(), kRefused), 1u) << "a trapped error was logged too";
    EXPECT_TRUE(connection.alive());
    XSetErrorHandler(before);
}

}  // namespace
}  // namespace vnl::x11
