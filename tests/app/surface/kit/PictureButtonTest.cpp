// Picture buttons: outlines from drawing operations, the parts of the shipped
// descriptions, what a press, drag and release pick and send, following
// selections, and ring colours and finishes.

#include <QTest>

#include "app/surface/kit/OutlinePath.h"
#include "app/surface/kit/PictureButton.h"
#include "platform/plist/Xml.h"
#include "tests/app/surface/kit/SurfaceTestSupport.h"

namespace vnl::surface {
namespace {

using Kind = OutlineOperation::Kind;

// Each helper fills only the fields its operation uses; the other fields keep their default
// values.
OutlineOperation move(int x, int y) {
    OutlineOperation op;
    op.kind = Kind::MoveTo;
    op.x = x;
    op.y = y;
    return op;
}

// Takes its coordinates from move and changes only the kind.
OutlineOperation line(int x, int y) {
    OutlineOperation op = move(x, y);
    op.kind = Kind::LineTo;
    return op;
}

// Takes the centre, the radius, and the start and end angles in degrees.
OutlineOperation arc(Kind kind, int cx, int cy, float r, float from, float to) {
    OutlineOperation op;
    op.kind = kind;
    op.x = cx;
    op.y = cy;
    op.radius = r;
    op.startAngle = from;
    op.endAngle = to;
    return op;
}

// Takes the bounding box as left, top, width and height.
OutlineOperation oval(int left, int top, int width, int height) {
    OutlineOperation op;
    op.kind = Kind::Oval;
    op.x = left;
    op.y = top;
    op.width = width;
    op.height = height;
    return op;
}

// Each case turns one outline into a QPainterPath and probes points that must fall inside or
// outside it. Every path must use winding fill, because an inner arc drawn the other way cuts a
// hole only under that rule.
TEST(OutlinePathTest, OperationsBuildTheOutlinesTheyDescribe) {
    struct Case {
        const char* what;
        Outline outline;
        std::vector<QPointF> inside;
        std::vector<QPointF> outside;
    };
    // Worked example for the ring sector centred at (60, 60): the point (60, 15) is 45 from the
    // centre, between radii 20 and 56, at angle 270, so it is inside. The point (60, 50) is only
    // 10 away, inside the hole, and (60, 105) lies at 90, outside the sweep.
    const Case cases[] = {
        // Angles grow towards +y: 0 to 90 is the lower right quarter on screen.
        {"arc first starts at the arc, no line from the origin",
         {arc(Kind::Arc, 50, 50, 40, 0, 90), line(50, 50)},
         {{70, 70}},
         {{70, 30}, {10, 10}, {30, 70}}},
        {"arc after MoveTo is joined to that point",
         {move(50, 50), arc(Kind::Arc, 50, 50, 40, 0, 90)},
         {{70, 70}},
         {{70, 30}}},
        {"wrap-around sweep: 315 to 45 covers the right",
         {move(50, 50), arc(Kind::Arc, 50, 50, 40, 315, 45)},
         {{85, 50}},
         {{15, 50}, {50, 85}}},
        {"ClockwiseArc from 90 back to 0 is the same quarter",
         {move(50, 50), arc(Kind::ClockwiseArc, 50, 50, 40, 90, 0)},
         {{70, 70}},
         {{70, 30}, {30, 30}}},
        {"ring sector: outer arc, inner arc back (winding keeps the hole out)",
         {arc(Kind::Arc, 60, 60, 56, 225, 315), arc(Kind::ClockwiseArc, 60, 60, 20, 315, 225)},
         {{60, 15}},
         {{60, 50}, {60, 105}}},
        {"whole circle minus a whole circle drawn back is a ring",
         {arc(Kind::Arc, 60, 60, 56, 0, 360), arc(Kind::ClockwiseArc, 60, 60, 34, 360, 0)},
         {{60, 10}, {110, 60}},
         {{60, 60}}},
        {"oval", {oval(10, 20, 40, 20)}, {{30, 30}}, {{12, 22}, {30, 45}}},
        {"unknown operation adds nothing", {OutlineOperation{}}, {}, {{0, 0}, {1, 1}}},
        {"line without a start begins the outline",
         {line(0, 0), line(10, 0), line(10, 10)},
         {{8, 4}},
         {{2, 8}}},
    };
    // Each failure message names the case and the point, so it shows which probe broke.
    for (const Case& c : cases) {
        const QPainterPath path = OutlinePath::fromOutline(c.outline);
        EXPECT_EQ(path.fillRule(), Qt::WindingFill) << c.what;
        for (const QPointF& p : c.inside) {
            EXPECT_TRUE(path.contains(p)) << c.what << " (" << p.x() << ", " << p.y() << ")";
        }
        for (const QPointF& p : c.outside) {
            EXPECT_FALSE(path.contains(p)) << c.what << " (" << p.x() << ", " << p.y() << ")";
        }
    }
    // Equal angles sweep 0, a sweep beyond a full turn (0 to 720) is capped at 360, and 350 to 10
    // wraps forward to 20 rather than running back 340.
    EXPECT_EQ(OutlinePath::sweep(30, 30), 0);
    EXPECT_EQ(OutlinePath::sweep(0, 720), 360);
    EXPECT_EQ(OutlinePath::sweep(350, 10), 20);
}

// Builds buttons from the shipped descriptions and images held by the fixture.
class PictureButtonTest : public ::testing::Test {
  protected:
    test::SurfaceFixture fixture;

    std::unique_ptr<PictureButton> make(std::string_view key, PictureButton::Traits traits = {}) {
        const auto description = PictureButtonDescription::read(fixture.resources.info(), key);
        // If the key is missing, the test fails here but continues with an empty description, so
        // the caller still gets a button.
        EXPECT_TRUE(description) << key;
        auto button = std::make_unique<PictureButton>(
            fixture.resources.images(), description.value_or(PictureButtonDescription{}), traits);
        // A 160 by 160 size holds every probe point used by these tests.
        button->resize(160, 160);
        return button;
    }
};

// Parts are numbered from 1. Nullopt means no outline contains the point, as at the corner (2, 2).
TEST_F(PictureButtonTest, ShippedDescriptionsPickTheirParts) {
    struct Case {
        std::string_view key;
        QPointF point;
        std::optional<std::size_t> part;
    };
    const Case cases[] = {
        {"JogShuttleControlInfo", {80, 80}, 1},  // jog disc
        {"JogShuttleControlInfo", {80, 15}, 2},  // shuttle ring
        {"JogShuttleControlInfo", {2, 2}, std::nullopt},
        {"VStickControlInfo", {60, 15}, 1},   // up
        {"VStickControlInfo", {105, 60}, 2},  // right
        {"VStickControlInfo", {60, 105}, 3},  // down
        {"VStickControlInfo", {15, 60}, 4},   // left
        {"VStickControlInfo", {60, 60}, 5},   // centre
        {"VStickControlInfo", {2, 2}, std::nullopt},
        {"TrackballRingControlInfo", {70, 70}, 1},
        {"TrackballRingControlInfo", {70, 10}, 2},
        {"VNLMultiStateButton", {60, 60}, 1},  // the kit sheet's square
        {"VNLMultiStateButton", {60, 10}, 2},  // and ring
        {"VNLMultiStateButton", {60, 35}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(make(c.key)->partAt(c.point), c.part)
            << c.key << " " << c.point.x() << "," << c.point.y();
    }
    // Both tags are read from the descriptions, not set by the test.
    EXPECT_EQ(make("JogShuttleControlInfo")->tag(), 16);
    EXPECT_EQ(make("VStickControlInfo")->tag(), 22);
}

// The action records the button's value each time it is sent, so the vector shows every send in
// order.
TEST_F(PictureButtonTest, PressDragAndReleaseEachSendTheAction) {
    auto button = make("VNLMultiStateButton");
    std::vector<std::int64_t> sent;
    button->setAction(
        [&](QObject& sender) { sent.push_back(static_cast<PictureButton&>(sender).value()); });

    // A fresh click outside every outline sends 0 and leaves the button off.
    QTest::mouseClick(button.get(), Qt::LeftButton, {}, QPoint(60, 35));
    // A click is a press and a release, and each sends once, so two values arrive. With no part
    // picked yet, both are 0.
    EXPECT_EQ(sent, (std::vector<std::int64_t>{0, 0}));
    EXPECT_FALSE(button->state());

    // Press on the ring, drag, release on the square: the part follows the release.
    sent.clear();
    // The press on the ring sends 2 and the drag sends 2 again. The release over the square sends
    // 1, so the release point decides the part, and the picture shown becomes image 1.
    QTest::mousePress(button.get(), Qt::LeftButton, {}, QPoint(60, 10));
    QTest::mouseMove(button.get(), QPoint(60, 30));
    QTest::mouseRelease(button.get(), Qt::LeftButton, {}, QPoint(60, 60));
    EXPECT_EQ(sent, (std::vector<std::int64_t>{2, 2, 1}));
    EXPECT_EQ(button->shownImageName(), "test_picture_1");

    // A later click outside keeps the part picked before.
    sent.clear();
    // Releasing outside every outline keeps the earlier pick, so both sends carry 1 and the button
    // stays on.
    QTest::mouseClick(button.get(), Qt::LeftButton, {}, QPoint(60, 35));
    EXPECT_EQ(sent, (std::vector<std::int64_t>{1, 1}));
    EXPECT_TRUE(button->state());
}

TEST_F(PictureButtonTest, FollowsSelectionsWithoutChangingThePickedPart) {
    auto button = make("VNLMultiStateButton");
    QTest::mouseClick(button.get(), Qt::LeftButton, {}, QPoint(60, 60));
    // The remote selection changes the picture to image 2, yet imageIndex still reports 1, the
    // part picked by the click.
    button->followRemoteSelection(16, 2);
    EXPECT_EQ(button->shownImageName(), "test_picture_2");
    EXPECT_EQ(button->imageIndex(), 1u);
    // With three images, only indices 0 to 2 exist, so part 3 is ignored and the picture does not
    // change.
    button->followRemoteSelection(16, 3);  // 3 images: part 3 does not exist
    EXPECT_EQ(button->shownImageName(), "test_picture_2");
    // The button is on only while the selected group equals its tag 16.
    button->followSelectedGroup(16);
    EXPECT_TRUE(button->state());
    button->followSelectedGroup(5);
    EXPECT_FALSE(button->state());
    button->followRemoteSelection(16, 1);
    // Following the display selection turns the button off and shows image 0, even right after a
    // remote selection of part 1.
    button->followDisplaySelection();
    EXPECT_FALSE(button->state());
    EXPECT_EQ(button->shownImageName(), "test_picture_0");
}

// Colours at or above the first trait value (5 here, 4 for the generic ring) and negative colours
// are ignored, leaving the previous colour in place.
TEST_F(PictureButtonTest, RingColourAndFinishChooseTheList) {
    auto ring = make("TrackballRingControlInfo", {5, true});
    ring->followRemoteSelection(0, 2);
    EXPECT_EQ(ring->shownImageName(), "tb_ring_plain_2");
    ring->setColor(2);
    EXPECT_EQ(ring->shownImageName(), "tb_ring_blue_2");
    // With the flag set, the Dark finish swaps the blue list for the white one. The generic ring
    // below has the flag clear and stays blue under Dark.
    ring->applyFinish(HardwareFinish::Dark);
    EXPECT_EQ(ring->shownImageName(), "tb_ring_white_2");
    ring->setColor(3);
    EXPECT_EQ(ring->shownImageName(), "tb_ring_red_2");
    ring->setColor(5);
    ring->setColor(-1);
    EXPECT_EQ(ring->color(), 3);

    auto generic = make("TrackballRingControlInfo", {4, false});
    generic->setColor(4);  // the generic ring has four lists
    EXPECT_EQ(generic->color(), 0);
    generic->setColor(2);
    generic->applyFinish(HardwareFinish::Dark);
    generic->followRemoteSelection(0, 1);
    EXPECT_EQ(generic->shownImageName(), "tb_ring_blue_1");

    auto jog = make("JogShuttleControlInfo", {0, true});
    // Clicking the shuttle ring picks part 2 and turns the jog control on. The Dark finish then
    // gives the _Slt image for that part.
    QTest::mouseClick(jog.get(), Qt::LeftButton, {}, QPoint(80, 15));
    jog->applyFinish(HardwareFinish::Dark);
    EXPECT_EQ(jog->shownImageName(), "jog_shuttle_2_Slt.png");
    EXPECT_EQ(jog->imageIndex(), 2u);
    EXPECT_TRUE(jog->state());
    // Every name in the current list must exist in the image store, so a finish or colour switch
    // never points at a missing picture.
    for (const std::string& name : jog->currentImageNames()) {
        EXPECT_TRUE(fixture.resources.images().contains(name)) << name;
    }
}

TEST(PictureButtonDescriptionTest, EntryZeroIsNeverReadAndEmptyPartsNeverMatch) {
    // The plist holds three PathList entries: an oval, an empty array, and an oval whose Left is a
    // real number.
    const auto parsed = plist::readXml(
        "<plist><dict><key>K</key><dict><key>ImageList</key><array><string>a</string>"
        "<string>b</string><string>c</string></array><key>PathList</key><array>"
        "<array><dict><key>Operation</key><string>Oval</string><key>Left</key><integer>0</integer>"
        "<key>Top</key><integer>0</integer><key>Width</key><integer>100</integer>"
        "<key>Height</key><integer>100</integer></dict></array>"
        "<array/>"
        "<array><dict><key>Operation</key><string>Oval</string><key>Left</key><real>10.9</real>"
        "<key>Top</key><integer>10</integer><key>Width</key><integer>20</integer>"
        "<key>Height</key><integer>20</integer></dict></array>"
        "</array></dict></dict></plist>");
    const auto description = PictureButtonDescription::read(*parsed.value().dict(), "K");
    ASSERT_TRUE(description);
    // Entry zero holds an oval but is never read, so outlines[0] is empty. The empty array gives
    // an empty outline, which matches no point.
    EXPECT_TRUE(description->outlines[0].empty());
    EXPECT_TRUE(description->outlines[1].empty());
    // A real coordinate is truncated, so 10.9 becomes 10.
    EXPECT_EQ(description->outlines[2][0].x, 10);  // fractions dropped
    // The description has no control tag key, so controlTag is empty. A key absent from the
    // dictionary makes read fail.
    EXPECT_FALSE(description->controlTag);
    EXPECT_FALSE(PictureButtonDescription::read(*parsed.value().dict(), "missing"));
}

}  // namespace
}  // namespace vnl::surface
