// A window's place: beside a picture without covering it where the screen
// allows (the picture moved as little as needed), else covering the least;
// kept in the settings when the window hides and put back from there, pulled
// into reach where the user could not take hold of it.

#include "app/shell/WindowFramePlace.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <QWindow>

#include "platform/prefs/MemoryDomain.h"
#include "tests/app/shell/ShellFixture.h"

namespace vnl::shell::test {
namespace {

TEST(WindowFramePlace, StandsBesideThePictureAndMovesItAsLittleAsNeeded) {
    const QSize inspector(480, 620);
    const struct {
        const char* what;
        QRect screen;
        QRect picture;
        QPoint window;
        QPoint picturePlace;
    } cases[] = {
        {"room to the right", QRect(0, 0, 1920, 1080), QRect(0, 0, 1180, 610), QPoint(1188, 0),
         QPoint(0, 0)},
        {"centred: the picture steps left", QRect(0, 0, 1920, 1080), QRect(370, 235, 1180, 610),
         QPoint(1440, 235), QPoint(252, 235)},
        {"only room to the left", QRect(0, 0, 1920, 1080), QRect(700, 0, 1180, 610),
         QPoint(212, 0), QPoint(700, 0)},
        {"a tall screen: below", QRect(0, 0, 1280, 1400), QRect(50, 300, 1180, 610),
         QPoint(50, 780), QPoint(50, 162)},
        {"no room at all: the least covered, at the screen's edges", QRect(0, 0, 1280, 1024),
         QRect(50, 207, 1180, 610), QPoint(50, 404), QPoint(50, 0)},
        {"a screen that does not start at 0", QRect(1920, 0, 1920, 1080),
         QRect(1920, 0, 1180, 610), QPoint(3108, 0), QPoint(1920, 0)},
    };
    for (const auto& c : cases) {
        const auto places = WindowFramePlace::beside(c.picture, inspector, c.screen);
        EXPECT_EQ(places.window, c.window) << c.what;
        EXPECT_EQ(places.picture, c.picturePlace) << c.what;
    }
}

// Kept exactly while the user can take hold of the window there; else
// pulled onto the nearest screen, whole, moved as little as that takes.
TEST(WindowFramePlace, AStoredPlaceOutOfReachIsPulledOntoTheNearestScreen) {
    const QSize frame(482, 645);
    const int handle = 50;  // title bar and menu bar
    const QRect wide(0, 0, 1920, 1200);
    const QRect small(0, 0, 1280, 1024);
    const QRect right(1920, 0, 1280, 1024);
    const struct {
        const char* what;
        QPoint place;
        QList<QRect> screens;
        QPoint put;
    } cases[] = {
        {"on the screen", QPoint(300, 100), {wide}, QPoint(300, 100)},
        {"mostly off to the right, the title bar's end in view", QPoint(1800, 400), {wide},
         QPoint(1800, 400)},
        {"the bottom left, the menu bar just in view", QPoint(-300, 1150), {wide},
         QPoint(-300, 1150)},
        {"the title bar above the screen", QPoint(1187, -20), {wide}, QPoint(1187, 0)},
        {"far away", QPoint(5000, -300), {small}, QPoint(798, 0)},
        {"the menu bar below the screen", QPoint(100, 1000), {small}, QPoint(100, 379)},
        {"too little of the title bar in view", QPoint(1230, 200), {small}, QPoint(798, 200)},
        {"on a monitor no longer there", QPoint(2400, 300), {wide}, QPoint(1438, 300)},
        {"on the second monitor", QPoint(2400, 300), {wide, right}, QPoint(2400, 300)},
        {"between two monitors of different heights", QPoint(1700, 1100), {wide, right},
         QPoint(1700, 1100)},
        {"below the shorter monitor", QPoint(2400, 1100), {wide, right}, QPoint(2400, 379)},
        {"larger than the screen: its top-left part", QPoint(-50, -50), {QRect(0, 0, 400, 300)},
         QPoint(0, 0)},
        {"no screen known", QPoint(5000, -300), {}, QPoint(5000, -300)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WindowFramePlace::inReach(c.place, frame, handle, c.screens), c.put) << c.what;
    }
}

TEST(WindowFramePlace, IsWrittenWhenTheWindowHidesAndPutBack) {
    prefs::MemoryDomain defaults("test");
    QWidget window;
    window.resize(200, 100);
    {
        WindowFramePlace place(window, defaults, "VNLInsPos");
        EXPECT_FALSE(place.restore()) << "nothing stored yet";
        WindowFramePlace::putAt(window, QPoint(37, 41));
        window.hide();
        EXPECT_FALSE(defaults.value(WindowFramePlace::frameKey("VNLInsPos")))
            << "never shown: nothing to keep";
        window.show();
        ASSERT_TRUE(processUntil([&] { return window.windowHandle()->isExposed(); }));
        window.hide();
        const auto stored = defaults.value(WindowFramePlace::frameKey("VNLInsPos"));
        ASSERT_TRUE(stored && stored->string());
        EXPECT_EQ(*stored->string(), "37 41");
        window.show();
        WindowFramePlace::putAt(window, QPoint(90, 90));
        ASSERT_TRUE(processUntil([&] { return window.pos() == QPoint(90, 90); }));
        for (int showing = 0; showing < 3; ++showing) {
            window.hide();
            window.show();
            processFor(std::chrono::milliseconds(100));
            ASSERT_EQ(window.pos(), QPoint(90, 90))
                << "the place expected before it was first shown has no hold on it now";
        }
    }
    EXPECT_EQ(*defaults.value("NSWindow Frame VNLInsPos")->string(), "90 90")
        << "and when its keeper goes";
    window.hide();
    window.move(0, 0);
    WindowFramePlace again(window, defaults, "VNLInsPos");
    EXPECT_TRUE(again.restore());
    EXPECT_EQ(window.pos(), QPoint(90, 90));
}

}  // namespace
}  // namespace vnl::shell::test
