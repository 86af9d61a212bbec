// A window's place: beside a picture without covering it where the screen
// allows (the picture moved as little as needed), else covering the least;
// kept in the settings when the window hides and put back from there.

#include "app/shell/WindowFramePlace.h"

#include <gtest/gtest.h>

#include <QWidget>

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

TEST(WindowFramePlace, IsWrittenWhenTheWindowHidesAndPutBack) {
    prefs::MemoryDomain defaults("test");
    QWidget window;
    {
        WindowFramePlace place(window, defaults, "VNLInsPos");
        EXPECT_FALSE(place.restore()) << "nothing stored yet";
        window.move(37, 41);
        window.show();
        window.hide();
        const auto stored = defaults.value(WindowFramePlace::frameKey("VNLInsPos"));
        ASSERT_TRUE(stored && stored->string());
        EXPECT_EQ(*stored->string(), "37 41");
        window.move(90, 90);
    }
    EXPECT_EQ(*defaults.value("NSWindow Frame VNLInsPos")->string(), "90 90")
        << "and when its keeper goes";
    window.move(0, 0);
    WindowFramePlace again(window, defaults, "VNLInsPos");
    EXPECT_TRUE(again.restore());
    EXPECT_EQ(window.pos(), QPoint(90, 90));
}

}  // namespace
}  // namespace vnl::shell::test
