// The window list as a compositor's events build it: changes count from
// their window's "done", the last window activated is in front, a closed
// one is gone, and the list keeps its bounds.

#include <gtest/gtest.h>

#include "platform/wayland/ToplevelList.h"

namespace vnl::wayland {
namespace ToplevelListTest {

void show(ToplevelList& list, ToplevelList::Id id, const std::string& appId, bool activated) {
    list.add(id);
    list.setAppId(id, appId);
    list.setActivated(id, activated);
    list.done(id);
}

TEST(ToplevelList, TheActivatedWindowIsInFrontOnceItsChangeIsDone) {
    ToplevelList list;
    show(list, 1, "org.example.Editor", true);
    show(list, 2, "Viewer", false);
    EXPECT_EQ(list.activeAppId(), "org.example.Editor");

    // A switch: the new window's activation before the old one's release,
    // as compositors send them in either order.
    list.setActivated(2, true);
    EXPECT_EQ(list.activeAppId(), "org.example.Editor") << "applied before its done";
    list.done(2);
    EXPECT_EQ(list.activeAppId(), "Viewer");
    list.setActivated(1, false);
    list.done(1);
    EXPECT_EQ(list.activeAppId(), "Viewer");

    list.closed(2);
    EXPECT_EQ(list.activeAppId(), "") << "no window is active";
    list.setAppId(2, "Gone");
    list.done(2);
    EXPECT_EQ(list.appIds(), std::vector<std::string>{"org.example.Editor"});
}

TEST(ToplevelList, KeepsItsBounds) {
    ToplevelList list;
    for (ToplevelList::Id id = 0; id < ToplevelList::kMaxToplevels + 3; ++id) {
        list.add(id);
    }
    EXPECT_EQ(list.refused(), 3u);
    EXPECT_FALSE(list.holds(ToplevelList::kMaxToplevels));
    list.setAppId(0, std::string(ToplevelList::kMaxAppIdBytes + 10, 'x'));
    list.setActivated(0, true);
    list.done(0);
    EXPECT_EQ(list.activeAppId().size(), ToplevelList::kMaxAppIdBytes);
}

}  // namespace ToplevelListTest
}  // namespace vnl::wayland
