// Display views: a press selects before the delegate hears of it, the fills and
// text of both states read back as pixels, the timecode view's outline, and
// following control and display selections.

#include <QTest>

#include "app/surface/kit/DisplayView.h"
#include "tests/app/surface/kit/QtTestEnvironment.h"

namespace vnl::surface {
namespace {

// Grabs the whole widget on every call, so the pixel reflects the view's current state.
QRgb pixel(QWidget& widget, QPoint at) {
    return widget.grab().toImage().pixel(at);
}

QRgb dark() {
    return DisplayView::darkBlue().rgb();
}

QRgb light() {
    return DisplayView::lightBlue().rgb();
}

TEST(DisplayViewTest, PressSelectsBeforeTellingTheDelegate) {
    // Built with (0, 4), the view reports (index 4, group 0) to its delegate.
    DisplayView view(DisplayView::Style::Line, 0, 4);
    view.resize(200, 18);
    std::vector<std::tuple<std::int64_t, std::int64_t, bool>> told;
    view.setDelegate([&](std::int64_t index, std::int64_t group) {
        // Records isSelected at the moment of the callback, which shows the view was already
        // selected when the delegate heard of it.
        told.emplace_back(index, group, view.isSelected());
    });
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(10, 9));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], std::make_tuple(4, 0, true));

    // A display selection selects the view only when group and index both match. A control
    // selection clears it, and a remote selection of its own display does not select it.
    view.followDisplaySelection(0, 4);
    EXPECT_TRUE(view.isSelected());
    view.followDisplaySelection(0, 5);
    EXPECT_FALSE(view.isSelected());
    view.setSelected(true);
    view.followControlSelection();
    EXPECT_FALSE(view.isSelected());
    view.followRemoteDisplaySelection(0, 4);
    EXPECT_FALSE(view.isSelected());
}

TEST(DisplayViewTest, FillsAndTextInvertWhenSelected) {
    DisplayView view(DisplayView::Style::Line, 0, 0);
    view.resize(200, 18);
    // Full-block glyphs fill their cell, so a pixel inside one shows the ink colour and not the
    // background.
    view.setTextSource([] { return QString(QStringLiteral("\u2588\u2588")); });
    // (1, 1) is background; (4, 9) lies inside the first full-block glyph.
    EXPECT_EQ(pixel(view, {150, 1}), dark());
    EXPECT_EQ(pixel(view, {4, 9}), light());
    // Selecting swaps the roles of the two blues: the background turns light and the ink turns
    // dark.
    view.setSelected(true);
    EXPECT_EQ(pixel(view, {150, 1}), light());
    EXPECT_EQ(pixel(view, {4, 9}), dark());
    EXPECT_EQ(view.font().family(), "DejaVu Sans Mono");
    EXPECT_EQ(view.font().pixelSize(), 13);
}

TEST(DisplayViewTest, TimecodeDrawsOnlyAnOutlineWhileSelected) {
    DisplayView view(DisplayView::Style::Timecode, 1, 0);
    // With a translucent background, any pixel the view does not paint keeps the transparent fill,
    // so alpha 0 means nothing was drawn there.
    view.setAttribute(Qt::WA_TranslucentBackground);
    view.resize(100, 30);
    QImage unselected(view.size(), QImage::Format_ARGB32);
    unselected.fill(Qt::transparent);
    view.render(&unselected, {}, {}, QWidget::DrawChildren);
    EXPECT_EQ(unselected.pixelColor(0, 0).alpha(), 0);
    view.setSelected(true);
    QImage selected(view.size(), QImage::Format_ARGB32);
    selected.fill(Qt::transparent);
    view.render(&selected, {}, {}, QWidget::DrawChildren);
    // When selected, the corner carries the light outline while the centre stays transparent, so
    // only an outline is drawn.
    EXPECT_EQ(selected.pixel(0, 0), light());
    EXPECT_EQ(selected.pixelColor(50, 15).alpha(), 0);
}

}  // namespace
}  // namespace vnl::surface
