// The frameless picture window: the drag clamp as a pure function, a drag on
// the picture moving the window like a drag on the window, flags it is given
// ignored, its shape from the picture, and its delegate.

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include "app/surface/kit/PictureView.h"
#include "app/surface/kit/PictureWindow.h"
#include "app/surface/kit/QtOwnership.h"
#include "tests/app/surface/kit/SurfaceTestSupport.h"

namespace vnl::surface {
namespace {

TEST(WindowDragTest, TopEdgeNeverRisesAboveThePrimaryScreen) {
    const QRect screen(0, 0, 800, 800);
    const QRect lowered(0, 30, 800, 800);
    struct Case {
        QPoint cursor;
        QPoint offset;
        std::optional<QRect> screen;
        QPoint origin;
    };
    const Case cases[] = {
        {{300, 200}, {50, 20}, screen, {250, 180}},
        {{300, 10}, {50, 20}, screen, {250, 0}},       // upward: stops at the top
        {{-400, 900}, {50, 20}, screen, {-450, 880}},  // sideways and down: free
        {{300, 40}, {50, 20}, lowered, {250, 30}},
        {{300, 10}, {50, 20}, std::nullopt, {250, 0}},  // no screen: top 0
        {{300, 50}, {50, 20}, std::nullopt, {250, 30}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WindowDrag::clampedOrigin(c.cursor, c.offset, c.screen), c.origin)
            << c.cursor.x() << "," << c.cursor.y();
    }
}

class PictureWindowTest : public ::testing::Test {
  protected:
    test::SurfaceFixture fixture;
    PictureWindow window{Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint};
    PictureView* picture = nullptr;

    void SetUp() override {
        window.setFixedSize(520, 300);
        picture = adoptChild(&window, std::make_unique<PictureView>(fixture.resources.images()));
        picture->setGeometry(0, 0, 520, 300);
        window.setPictureView(picture);
        picture->setImage("KitSheet.png");
        window.move(100, 100);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
};

TEST_F(PictureWindowTest, ComesUpFramelessAndTransparentWhateverItIsGiven) {
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(window.windowFlags() & Qt::WindowTitleHint);
    EXPECT_TRUE(window.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(window.focusPolicy(), Qt::StrongFocus);
    // The body's rounded corner lies outside the window's shape.
    EXPECT_FALSE(window.mask().contains(QPoint(1, 1)));
    EXPECT_TRUE(window.mask().contains(QPoint(260, 150)));
}

TEST_F(PictureWindowTest, DragOnThePictureMovesTheWindowWithThePointer) {
    const QPoint grab(200, 150);
    QTest::mousePress(picture, Qt::LeftButton, {}, grab);
    const QPoint start = window.pos();
    QCursor::setPos(window.mapToGlobal(grab) + QPoint(40, 25));
    QTest::mouseMove(picture, grab + QPoint(40, 25));
    EXPECT_EQ(window.pos(), start + QPoint(40, 25));
    // Upward past the screen's top: the top edge stops there.
    const int top = QGuiApplication::primaryScreen()->geometry().top();
    QCursor::setPos(window.mapToGlobal(grab) - QPoint(0, 1000));
    QTest::mouseMove(picture, grab - QPoint(0, 1000));
    EXPECT_EQ(window.pos().y(), top);
    QTest::mouseRelease(picture, Qt::LeftButton);
}

TEST_F(PictureWindowTest, DelegateHearsOnceTheLayoutIsLoaded) {
    window.awakeFromLayout();  // no delegate: nothing happens
    int told = 0;
    window.setDelegate([&] { ++told; });
    window.awakeFromLayout();
    EXPECT_EQ(told, 1);
}

TEST_F(PictureWindowTest, BodyFollowsTheFinish) {
    window.applyFinish(HardwareFinish::Dark);
    EXPECT_EQ(picture->imageName(), "KitSheet_Slate.png");
    window.applyFinish(HardwareFinish::Silver);
    EXPECT_EQ(picture->imageName(), "KitSheet.png");
}

}  // namespace
}  // namespace vnl::surface
