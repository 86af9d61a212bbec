// A window's place: beside a picture without covering it where the screen
// allows (the picture moved as little as needed), else covering the least;
// kept in the settings when the window hides and put back from there, pulled
// into reach where the user could not take hold of it.

#include "app/shell/WindowFramePlace.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <climits>

#include "platform/log/Log.h"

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
        {"a window taller than the screen: its title bar on it", QRect(0, 0, 800, 600),
         QRect(0, 0, 1180, 610), QPoint(0, 0), QPoint(0, 0)},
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
        int titles = 0;  // how far the menu titles reach from the frame's left edge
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
        // Where the frame's far edge lies beyond int: its band must not wrap
        // round onto every screen.
        {"at the largest int", QPoint(INT_MAX, 0), {small}, QPoint(798, 0)},
        {"a frame's width short of the largest int", QPoint(INT_MAX - 400, 0), {small},
         QPoint(798, 0)},
        {"at the smallest int", QPoint(INT_MIN, 100), {small}, QPoint(0, 100)},
        {"a frame's width past the smallest int", QPoint(INT_MIN + 400, 100), {small},
         QPoint(0, 100)},
        {"a frame's height short of the largest int, down", QPoint(100, INT_MAX - 600),
         {small}, QPoint(100, 379)},
        {"both ends at once", QPoint(INT_MAX, INT_MIN), {small, right}, QPoint(2718, 0)},
        // A window holding the menu bar: the title bar in reach is not
        // enough while its menu titles are off the screen.
        {"the menu titles off the left edge", QPoint(-300, 100), {wide}, QPoint(0, 100), 300},
        {"the first menu titles off the left edge", QPoint(-100, 100), {wide}, QPoint(0, 100),
         300},
        {"the menu titles from the screen's left edge", QPoint(0, 100), {wide}, QPoint(0, 100),
         300},
        {"the menu titles in view, the window's end off the right", QPoint(1600, 100), {wide},
         QPoint(1600, 100), 300},
        {"the menu titles across two monitors", QPoint(1800, 100), {wide, right},
         QPoint(1920, 100), 300},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WindowFramePlace::inReach(c.place, frame, handle, c.screens, c.titles), c.put)
            << c.what;
    }
}

// Settings texts as a damaged, hand-edited or copied file has them: two whole
// numbers are a place, a number beyond any screen is out of reach (never
// wrapped into view), anything else is no place at all.
TEST(WindowFramePlace, AStoredTextIsReadStrictlyAndOpensInView) {
    const QSize size(200, 100);
    const QSize frame = size + WindowFramePlace::kDecoration;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const int right = screen.right() + 1 - frame.width();
    const int bottom = screen.bottom() + 1 - frame.height();
    const struct {
        const char* text;
        std::optional<QPoint> put;  // none: nothing readable stored
    } cases[] = {
        {"40 30", QPoint(40, 30)},
        {"  40   30 ", QPoint(40, 30)},
        {"5000 -300", QPoint(right, 0)},
        {"2147483647 0", QPoint(right, 0)},
        {"-2147483648 100", QPoint(0, 100)},
        {"2147483000 50", QPoint(right, 50)},
        {"-2147483000 50", QPoint(0, 50)},
        {"99999999999 5", QPoint(right, 5)},
        {"4294967396 4294967396", QPoint(right, bottom)},
        {"-99999999999999999999999 -99999999999999999999999", QPoint(0, 0)},
        {"", std::nullopt},
        {"40", std::nullopt},
        {"40 30 7", std::nullopt},
        {"40,30", std::nullopt},
        {"40 30x", std::nullopt},
        {"+40 30", std::nullopt},
        {"- 40 30", std::nullopt},
    };
    for (const auto& c : cases) {
        prefs::MemoryDomain defaults("test");
        defaults.setValue(WindowFramePlace::frameKey("VNLInsPos"),
                          plist::Value(std::string(c.text)));
        QWidget window;
        window.resize(size);
        window.move(1, 1);
        log::Capture log;
        WindowFramePlace place(window, defaults, "VNLInsPos");
        ASSERT_EQ(place.restore(), c.put.has_value()) << c.text;
        if (!c.put) {
            continue;
        }
        EXPECT_EQ(window.pos(), *c.put) << c.text;
        const bool pulled = *c.put != QPoint(40, 30);
        EXPECT_EQ(log.contains("the stored place \"" + std::string(c.text) +
                               "\" of the window \"VNLInsPos\" is out of reach"),
                  pulled)
            << c.text << ": " << log.all();
    }
}

// The window that holds the menu bar: a stored place that leaves any menu
// title off the screen is pulled in, whatever else of the window is on it.
TEST(WindowFramePlace, AStoredPlaceLeavingAMenuTitleOffTheScreenIsPulledIn) {
    for (const char* text : {"-100 100", "-300 100"}) {
        prefs::MemoryDomain defaults("test");
        defaults.setValue(WindowFramePlace::frameKey("VNLInsPos"),
                          plist::Value(std::string(text)));
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* bar = new QMenuBar(&window);
        for (const char* title : {"TesselQV", "Keyset", "Edit", "Window", "Connection"}) {
            bar->addMenu(title);
        }
        layout->setMenuBar(bar);
        layout->addWidget(new QWidget(&window));
        window.resize(470, 580);
        log::Capture log;
        WindowFramePlace place(window, defaults, "VNLInsPos");
        ASSERT_TRUE(place.restore()) << text;
        EXPECT_EQ(window.pos(), QPoint(0, 100)) << text;
        EXPECT_TRUE(log.contains("the stored place \"" + std::string(text) +
                                 "\" of the window \"VNLInsPos\" is out of reach"))
            << text << ": " << log.all();
    }
}

// A window with no place yet opens beside the picture, which stays where it
// is: clear of it where the screen has room, clear of the windows there
// already where it can, else covering the least of the picture.
TEST(WindowFramePlace, OpensClearOfThePictureAndTheWindowsThere) {
    const QRect picture(0, 0, 1188, 642);
    const QSize summary(808, 452);
    const QRect inspector(0, 650, 370, 374);
    const struct {
        const char* what;
        QRect screen;
        QList<QRect> others;
        QPoint put;
    } cases[] = {
        {"room below", QRect(0, 0, 1920, 1200), {}, QPoint(0, 650)},
        {"room below, right of the inspector", QRect(0, 0, 1920, 1200), {inspector},
         QPoint(380, 650)},
        {"no room: over the least of the picture's bottom rows, not the inspector",
         QRect(0, 0, 1280, 1024), {inspector}, QPoint(472, 572)},
        {"room to the right", QRect(0, 0, 2560, 1440), {}, QPoint(1196, 0)},
        {"the room below taken by a unit's window: clear of it and the inspector",
         QRect(0, 0, 1920, 1200), {QRect(0, 650, 760, 420), QRect(1196, 0, 474, 635)},
         QPoint(1112, 650)},
        {"the inspector moved below the picture: at the screen's edge", QRect(0, 0, 1920, 1200),
         {QRect(638, 390, 474, 635)}, QPoint(1112, 650)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WindowFramePlace::clearOf(picture, summary, c.screen, c.others), c.put)
            << c.what;
    }
}

// A screen that shrinks (or goes) under a shown window: it comes back in
// reach at once, and the log says from where.
TEST(WindowFramePlace, AShownWindowComesBackInReachWhenTheScreensChange) {
    prefs::MemoryDomain defaults("test");
    QWidget window;
    window.resize(200, 100);
    WindowFramePlace place(window, defaults, "VNLKeySumPos");
    WindowFramePlace::putAt(window, QPoint(500, 300));
    window.show();
    ASSERT_TRUE(processUntil([&] { return window.windowHandle()->isExposed(); }));
    ASSERT_TRUE(processUntil(
        [&] { return WindowFramePlace::framePosition(window) == QPoint(500, 300); }));
    const int frameWidth = window.frameGeometry().width();
    const int frameHeight = window.frameGeometry().height();

    log::Capture log;
    place.keepInReach({QRect(0, 0, 800, 600)});
    EXPECT_EQ(WindowFramePlace::framePosition(window), QPoint(500, 300)) << "still in reach";
    EXPECT_FALSE(log.contains("out of reach"));

    const QRect shrunk(0, 0, 400, 250);
    place.keepInReach({shrunk});
    EXPECT_TRUE(processUntil([&] {
        return shrunk.contains(QRect(WindowFramePlace::framePosition(window),
                                     QSize(frameWidth, frameHeight)));
    })) << WindowFramePlace::framePosition(window).x()
        << ", " << WindowFramePlace::framePosition(window).y();
    EXPECT_TRUE(log.contains("the window \"VNLKeySumPos\" at (500, 300) is out of reach on the "
                             "screens as they are now"))
        << log.all();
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
