/*
 * Checks how PlasmaWindowList tracks compositor windows: an id is added, filled in through
 * setters, and only shows in windows() and active() after setDescribed. The active window follows
 * setState, the newest active one winning even when the old one's loss comes later. Other cases
 * check the caps on window count and text length, how a told pid maps to a process or kNoProcess,
 * and how hintsOf feeds IdentityResolver against a desktop entry written through the
 * XdgDataFolders fixture.
 */
#include "platform/kwin/PlasmaWindowList.h"

#include <gtest/gtest.h>

#include "platform/workspace/DesktopEntryIndex.h"
#include "platform/workspace/IdentityResolver.h"
#include "tests/fixtures/desktop/XdgDataFolders.h"

namespace vnl::kwin {
namespace plasma_window_list_test {

constexpr auto kActive = PlasmaWindowList::kActiveState;

// Runs the sequence a window needs before it counts: add, an app id, then setDescribed.
void describe(PlasmaWindowList& list, PlasmaWindowList::Id id, const char* appId) {
    ASSERT_TRUE(list.add(id));
    list.setAppId(id, appId);
    list.setDescribed(id);
}

TEST(PlasmaWindowList, TheNewestActiveWindowIsInFront) {
    PlasmaWindowList list;
    describe(list, 1, "one");
    describe(list, 2, "two");
    list.setState(1, kActive);
    ASSERT_NE(list.active(), nullptr);
    EXPECT_EQ(list.active()->appId, "one");

    // KWin may tell the new active window before the old one's loss.
    list.setState(2, kActive);
    // Window 1's loss arrives after window 2's gain, and active() must stay on window 2 rather
    // than fall back to none.
    list.setState(1, 0);
    ASSERT_NE(list.active(), nullptr);
    EXPECT_EQ(list.active()->appId, "two");

    // Removing the active window leaves none active; window 1 turning active and then inactive
    // again also ends with none.
    list.remove(2);
    EXPECT_EQ(list.active(), nullptr);
    list.setState(1, kActive);
    list.setState(1, 0);
    EXPECT_EQ(list.active(), nullptr);
}

TEST(PlasmaWindowList, AWindowCountsOnceDescribed) {
    PlasmaWindowList list;
    ASSERT_TRUE(list.add(7));
    list.setState(7, kActive);
    // Before setDescribed an active window is absent from both active() and windows().
    EXPECT_EQ(list.active(), nullptr);
    EXPECT_TRUE(list.windows().empty());
    list.setDescribed(7);
    EXPECT_NE(list.active(), nullptr);
    EXPECT_EQ(list.windows().size(), 1u);
}

TEST(PlasmaWindowList, BoundsWhatTheCompositorSends) {
    PlasmaWindowList list;
    for (PlasmaWindowList::Id id = 1; id <= PlasmaWindowList::kMaxWindows; ++id) {
        ASSERT_TRUE(list.add(id));
    }
    // Once kMaxWindows ids are held a new id is refused, and so is an id already present.
    EXPECT_FALSE(list.add(PlasmaWindowList::kMaxWindows + 1));
    EXPECT_FALSE(list.add(1));
    // Texts four times the cap must come back cut to exactly kMaxTextBytes.
    list.setAppId(1, std::string(PlasmaWindowList::kMaxTextBytes * 4, 'x'));
    list.setResourceName(1, std::string(PlasmaWindowList::kMaxTextBytes * 4, 'y'));
    list.setDescribed(1);
    EXPECT_EQ(list.windows().front()->appId.size(), PlasmaWindowList::kMaxTextBytes);
    EXPECT_EQ(list.windows().front()->resourceName.size(), PlasmaWindowList::kMaxTextBytes);

    // Zero and 0x80000000, which is not a positive pid_t, both give kNoProcess; 42 passes through
    // as is.
    const std::pair<std::uint32_t, pid_t> pids[] = {
        {0, workspace::kNoProcess}, {42, 42}, {0x80000000u, workspace::kNoProcess}};
    for (auto [told, expected] : pids) {
        list.setPid(1, told);
        EXPECT_EQ(list.windows().front()->pid, expected) << told;
    }
}

// A native window and an X window of one application resolve alike, whatever
// KWin made of the X window's class.
TEST(PlasmaWindowList, WindowsResolveThroughTheDesktopEntries) {
    test::XdgDataFolders folders;
    folders.writeEntry(folders.system(), "org.example.Editor.desktop",
                       "[Desktop Entry]\nType=Application\nName=Editor\nExec=editor\n"
                       "StartupWMClass=EditorMain\nX-AppSignature=Edit\n");
    workspace::DesktopEntryIndex entries;
    struct Case {
        const char* appId;
        const char* resourceName;
        const char* bundleId;
    };
    const Case cases[] = {
        {"org.example.Editor", "editor", "org.example.Editor"},  // native, or X with a desktop file
        {"editormain", "editor", "org.example.Editor"},          // X, by its lower-cased class
        {"org.example.editor", "", "org.example.Editor"},        // a file name in another case
        {"scratchpad", "scratch", "scratchpad"},                 // no entry: the class names it
    };
    for (const Case& c : cases) {
        PlasmaWindowList::Window window;
        window.appId = c.appId;
        window.resourceName = c.resourceName;
        window.pid = 99;
        // Whatever bundle id each case resolves to, the pid of 99 must come through unchanged.
        auto identity = workspace::IdentityResolver(entries).resolve(
            PlasmaWindowList::hintsOf(window));
        EXPECT_EQ(identity.bundleId, c.bundleId) << c.appId;
        EXPECT_EQ(identity.pid, 99) << c.appId;
    }
}

}  // namespace plasma_window_list_test
}  // namespace vnl::kwin
