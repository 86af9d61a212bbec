// X errors inside a trap are reported to the trap; errors of other displays
// still reach the handler that was there before.

// GoogleTest before any X header: X defines macros (None, Bool) that clash.
#include <gtest/gtest.h>

#include "platform/x11/XErrorTrap.h"

#include <X11/extensions/XTest.h>

#include <memory>

#include "tests/fixtures/servers/XvfbServer.h"

namespace vnl::x11 {
namespace {

int foreignErrors = 0;

int countForeignError(Display*, XErrorEvent*) {
    ++foreignErrors;
    return 0;
}

TEST(XErrorTrap, CatchesItsDisplaysErrorsAndPassesOthersOn) {
    if (!vnl::test::XvfbServer::available()) {
        GTEST_SKIP() << "Xvfb is not installed";
    }
    vnl::test::XvfbServer server;
    ASSERT_FALSE(server.display().empty());
    Display* trapped = XOpenDisplay(server.display().c_str());
    Display* other = XOpenDisplay(server.display().c_str());
    ASSERT_NE(trapped, nullptr);
    ASSERT_NE(other, nullptr);
    XErrorHandler before = XSetErrorHandler(&countForeignError);
    {
        XErrorTrap trap(trapped);
        EXPECT_EQ(trap.sync(), 0);
        XTestFakeKeyEvent(trapped, 0, True, CurrentTime);  // keycode 0: BadValue
        EXPECT_EQ(trap.sync(), BadValue);

        XTestFakeKeyEvent(other, 0, True, CurrentTime);
        XSync(other, False);
        EXPECT_EQ(foreignErrors, 1);
    }
    EXPECT_EQ(XSetErrorHandler(before), &countForeignError) << "handler not restored";
    XCloseDisplay(other);
    XCloseDisplay(trapped);
}

}  // namespace
}  // namespace vnl::x11
