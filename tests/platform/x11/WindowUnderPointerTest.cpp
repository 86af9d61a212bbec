// The window under the pointer on a real X server: the pointer is warped over
// a test window, and the lookup finds its application, title and frame.

// GoogleTest before any X header: X defines macros (None, Bool) that clash.
#include <gtest/gtest.h>

#include "platform/x11/WindowUnderPointer.h"

#include <X11/Xlib.h>

#include "platform/workspace/DesktopEntryIndex.h"
#include "tests/fixtures/desktop/TestWindowManager.h"
#include "tests/fixtures/desktop/XdgDataFolders.h"
#include "tests/fixtures/servers/XvfbServer.h"

namespace vnl::x11 {
namespace {

using workspace::DesktopEntryIndex;

// Each test gets a private Xvfb server, a test window manager on it, one installed entry, and the
// test's own connection, which it uses for moving windows and the pointer.
class WindowUnderPointerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // After GTEST_SKIP, TearDown still runs; display_ is then still null, which is why it is
        // checked there.
        if (!test::XvfbServer::available()) {
            GTEST_SKIP() << "Xvfb is not installed";
        }
        server_ = std::make_unique<test::XvfbServer>();
        ASSERT_FALSE(server_->display().empty());
        manager_ = std::make_unique<test::TestWindowManager>(server_->display());
        ASSERT_TRUE(manager_->ok());
        folders_.writeEntry(folders_.system(), "org.example.Editor.desktop",
                            "[Desktop Entry]\nType=Application\nName=Editor\n"
                            "X-AppSignature=EdIt\n");
        display_ = XOpenDisplay(server_->display().c_str());
        ASSERT_NE(display_, nullptr);
    }

    void TearDown() override {
        if (display_) {
            XCloseDisplay(display_);
        }
    }

    // A source window of 0 makes XWarpPointer move the pointer to absolute root coordinates. XSync
    // waits until the server has done it, so a lookup on another connection sees the new position.
    void warpPointer(int x, int y) {
        XWarpPointer(display_, 0, DefaultRootWindow(display_), 0, 0, 0, 0, x, y);
        XSync(display_, False);
    }

    test::XdgDataFolders folders_;
    std::unique_ptr<test::XvfbServer> server_;
    std::unique_ptr<test::TestWindowManager> manager_;
    Display* display_ = nullptr;
};

TEST_F(WindowUnderPointerTest, FindsTheApplicationTitleAndFrameOfTheWindowUnderThePointer) {
    // The window's WM_CLASS matches the entry's file name, so its identity comes from the entry
    // written in SetUp.
    const Window window = manager_->open({"org.example.Editor", "org.example.Editor", "", "", -1});
    // The window covers x 50..250 and y 40..140, so the pointer at (100, 65) lies inside it and
    // (600, 500) lies outside it.
    XMoveResizeWindow(display_, window, 50, 40, 200, 100);
    XStoreName(display_, window, "Document 1");
    // Syncs so the move and the title reach the server before the lookup, which reads them over
    // its own connection.
    XSync(display_, False);
    warpPointer(100, 65);

    DesktopEntryIndex entries;
    WindowUnderPointer lookup(entries, server_->display());
    const auto pointer = lookup.pointer();
    ASSERT_TRUE(pointer);
    EXPECT_EQ(pointer->x, 100);
    EXPECT_EQ(pointer->y, 65);
    const auto found = lookup.windowUnderPointer();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->application.bundleId, "org.example.Editor");
    EXPECT_EQ(found->application.signature, plist::fourCCFromString("EdIt"));
    EXPECT_EQ(found->title, "Document 1");
    EXPECT_EQ(found->position.x, 50);
    EXPECT_EQ(found->position.y, 40);
    EXPECT_EQ(found->width, 200);
    EXPECT_EQ(found->height, 100);

    // Over the bare desktop there is no window.
    warpPointer(600, 500);
    EXPECT_FALSE(lookup.windowUnderPointer());
}

}  // namespace
}  // namespace vnl::x11
