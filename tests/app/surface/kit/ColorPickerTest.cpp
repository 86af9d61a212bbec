// The colour picker: a click on the grid and the slider pick a palette index
// and tell the delegate its 6-bit code (once per slider value), a code shown
// from outside moves grid and slider without telling anyone, and a stored
// code outside the palette shows no colour.

#include <QSlider>
#include <QTest>

#include "app/surface/kit/CellMatrix.h"
#include "app/surface/kit/VNL_6BitColorUtilities.h"
#include "app/surface/kit/cpkr_ColorPickerController.h"
#include "app/surface/kit/cpkr_ColorPickerView.h"
#include "app/surface/kit/cpkr_SwatchView.h"
#include "tests/app/surface/kit/ScreenReference.h"
#include "tests/app/surface/kit/SurfaceTestSupport.h"

namespace vnl::surface::test {
namespace {

// Keeps every code the picker reports, in arrival order, so tests can count notifications and
// check the most recent code.
class RecordingDelegate : public cpkr_ColorPickerController_Delegate {
  public:
    void colorPickerChangedColor(cpkr_ColorPickerController&, std::uint8_t code) override {
        codes.push_back(code);
    }
    std::vector<std::uint8_t> codes;
};

// Each test gets a picker that is already shown and wired to the recording delegate, so every
// report from the first interaction onward is captured.
class ColorPickerTest : public ::testing::Test {
  protected:
    ColorPickerTest() {
        picker.setDelegate(&delegate);
        picker.show();
    }

    // Turns a palette index into a grid cell at 16 per row, so index 37 becomes row 2, column 5.
    // The click lands at the middle of the swatch's size, taken as a point local to that cell.
    void clickSwatch(int index) {
        const QRect square = cpkr_ColorPickerView::swatchRect(index);
        QTest::mouseClick(picker.matrix()->cellAt(index / 16, index % 16), Qt::LeftButton, {},
                          QPoint(square.width() / 2, square.height() / 2));
    }

    // The fixture must come before the picker because members are built in declaration order, and
    // the picker's initializer reads fixture.resources.images().
    SurfaceFixture fixture;
    cpkr_ColorPickerController picker{fixture.resources.images()};
    RecordingDelegate delegate;
};

TEST_F(ColorPickerTest, ClickOnTheGridPicksTheCodeUnderIt) {
    const auto& palette = VNL_6BitColorUtilities::sharedUtilities();
    // The sample covers both ends of the first row (0 and 15), an interior cell, the start of the
    // last row (48) and the last index (63).
    for (int index : {0, 15, 37, 48, 63}) {
        clickSwatch(index);
        EXPECT_EQ(picker.colorIndex(), index);
        EXPECT_EQ(picker.slider()->value(), index);
        ASSERT_FALSE(delegate.codes.empty());
        EXPECT_EQ(delegate.codes.back(), palette.sixBitColorAtIndex(index)) << "index " << index;
        EXPECT_EQ(picker.swatchView()->color(), palette.nsColorAtIndex(index));
    }
    // Five clicks produce five codes, so each click reports exactly once.
    EXPECT_EQ(delegate.codes.size(), 5u);
}

TEST_F(ColorPickerTest, SliderTellsOncePerValue) {
    // Holding the slider down makes these position changes behave like a drag. Each of the values
    // 1 to 5 reports once, repeating 5 adds nothing and releasing adds nothing, which gives five
    // codes.
    picker.slider()->setSliderDown(true);
    for (int value = 1; value <= 5; ++value) {
        picker.slider()->setSliderPosition(value);
    }
    picker.slider()->setSliderPosition(5);
    picker.slider()->setSliderDown(false);
    EXPECT_EQ(delegate.codes.size(), 5u);
    EXPECT_EQ(picker.matrix()->selectedCell(), picker.matrix()->cellAt(0, 5));
    // The first test shows that the reported code is sixBitColorAtIndex of the picked index, so
    // 0x35 is the palette's code for index 5.
    EXPECT_EQ(delegate.codes.back(), 0x35);
}

TEST_F(ColorPickerTest, ShownCodesMoveGridAndSliderQuietly) {
    // Code 0x0C maps to index 60, and 60 / 16 = 3 with 60 % 16 = 12 gives cell (3, 12). The
    // delegate must stay silent.
    picker.updateColor(0x0C);
    EXPECT_EQ(picker.colorIndex(), 60);
    EXPECT_EQ(picker.slider()->value(), 60);
    EXPECT_EQ(picker.matrix()->selectedCell(), picker.matrix()->cellAt(3, 12));
    EXPECT_EQ(picker.sixBitColor(), 0x0C);
    EXPECT_TRUE(delegate.codes.empty());

    // 0x4C is outside the palette, so every view is cleared: no index, an invalid swatch colour,
    // no selected cell and no marked index.
    picker.updateColor(0x4C);
    EXPECT_EQ(picker.colorIndex(), cpkr_ColorPickerController::kNoIndex);
    EXPECT_FALSE(picker.swatchView()->color().isValid());
    EXPECT_EQ(picker.matrix()->selectedCell(), nullptr);
    EXPECT_EQ(picker.colorPickerView()->markedIndex(), std::nullopt);
    EXPECT_TRUE(delegate.codes.empty());
}

TEST_F(ColorPickerTest, GridShowsThePaletteInOrder) {
    const QImage grid = picker.colorPickerView()->grab().toImage();
    ASSERT_EQ(grid.size(), QSize(112, 28));
    const auto& palette = VNL_6BitColorUtilities::sharedUtilities();
    for (int index = 0; index < 64; ++index) {
        // Samples the centre of each swatch and compares only rgb(), which ignores alpha.
        EXPECT_EQ(grid.pixelColor(cpkr_ColorPickerView::swatchRect(index).center()).rgb(),
                  palette.nsColorAtIndex(index).rgb())
            << "index " << index;
    }
}

TEST_F(ColorPickerTest, Screenshot) {
    picker.updateColor(VNL_6BitColorUtilities::sharedUtilities().sixBitColorAtIndex(37));
    // Runs posted events so updates queued by updateColor are applied before the grab.
    QCoreApplication::processEvents();
    const std::string difference =
        differenceFromReference(picker.grab().toImage(), "color-picker", Tolerance::Text);
    // An empty difference means the grab matched the reference within text tolerance. Otherwise
    // the description is printed.
    EXPECT_TRUE(difference.empty()) << difference;
}

}  // namespace
}  // namespace vnl::surface::test
