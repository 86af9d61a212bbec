// The table-driven point calculators: lookups, interpolation, rounding and
// the sizes and indices outside their tables.

#include <gtest/gtest.h>

#include <optional>

#include "VNL_MIDI_Drivers/actions/points/VNL_Driver_Color_SecondariesPointCalculator.h"
#include "VNL_MIDI_Drivers/actions/points/VNL_Driver_FCP_ColorCorrectAdjustedPointCalculator.h"
#include "VNL_MIDI_Drivers/actions/points/VNL_Driver_FCP_ColorCorrectionWLimitsPointCalculator.h"
#include "VNL_MIDI_Drivers/actions/points/VNL_Driver_FCP_JogShuttle_PointCalculator.h"

namespace {

using Point = vnl::events::Point;

// One lookup: a calculator, a window size, an index and the point expected, or none when the
// lookup must fail.
struct PointCase {
    const char* what;
    const VNL_Driver_PointCalculator& calculator;
    WindowSize size;
    std::uint32_t index;
    std::optional<Point> expected;  // none: no point, the point left as it was
};

// Each default calculator is held by reference, so every case uses that one shared instance.
const auto& kColorCorrect = VNL_Driver_FCP_ColorCorrectPointCalculator::DefaultPointCalculator();
const auto& kAdjusted =
    VNL_Driver_FCP_ColorCorrectAdjustedPointCalculator::DefaultPointCalculator();
const auto& kWithLimits =
    VNL_Driver_FCP_ColorCorrectionWLimitsPointCalculator::DefaultPointCalculator();
const auto& kJogShuttle = VNL_Driver_FCP_JogShuttle_PointCalculator::DefaultPointCalculator();
const auto& kSecondaries = VNL_Driver_Color_SecondariesPointCalculator::DefaultPointCalculator();

// The point starts here, so that "left as it was" shows.
constexpr Point kUntouched{-7, -7};

// Layout 0 spans widths 322 to 405 and heights 268 to 320, so 363.5 is halfway across it. The
// footer cases show 115 coming off 383 to give 268, which is why they match corner A. The limits
// cases sit halfway between 322 and 1921 and between 383 and 479.
TEST(PointCalculatorTest, PointsForWindowSizes) {
    const PointCase cases[] = {
        {"corner A", kColorCorrect, {322, 268}, 0, Point{55, 140}},
        {"corner D", kColorCorrect, {405, 320}, 3, Point{125, 220}},
        {"halfway along the top, half up", kColorCorrect, {363.5, 268}, 1, Point{181, 140}},
        {"halfway down the left edge", kColorCorrect, {322, 294}, 3, Point{96, 192}},
        {"narrower than every layout", kColorCorrect, {321, 300}, 0, std::nullopt},
        {"wider than every layout", kColorCorrect, {1922, 300}, 0, std::nullopt},
        {"index past the layout", kColorCorrect, {322, 268}, 11, std::nullopt},
        {"footer taken off first", kAdjusted, {322, 383}, 0, Point{55, 140}},
        {"limits, smallest size", kWithLimits, {322, 383}, 0, Point{14, 280}},
        {"limits, largest size", kWithLimits, {1921, 479}, 3, Point{954, 380}},
        {"limits, halfway both ways", kWithLimits, {1121.5, 431}, 3, Point{553, 332}},
        {"limits, index past the layout", kWithLimits, {322, 383}, 20, std::nullopt},
        {"limits, too small", kWithLimits, {322, 382}, 0, std::nullopt},
        {"slider, start of a range", kJogShuttle, {320, 0}, 0, Point{51, kUntouched.y}},
        {"slider, end of a range", kJogShuttle, {406, 0}, 1, Point{73, kUntouched.y}},
        {"slider, between two ranges", kJogShuttle, {406.5, 0}, 1, std::nullopt},
        {"slider, whole pixels", kJogShuttle, {363, 0}, 0, Point{62, kUntouched.y}},
        {"slider, log window", kJogShuttle, {1532, 0}, 2, Point{881, kUntouched.y}},
        {"slider, log window end", kJogShuttle, {2169, 0}, 3, Point{1323, kUntouched.y}},
        {"slider, index past the table", kJogShuttle, {400, 0}, 4, std::nullopt},
        {"secondaries, tab row at a key", kSecondaries, {1024, 700}, 5, Point{544, 499}},
        {"secondaries, tab row past the last key", kSecondaries, {2000, 700}, 5, Point{823, 499}},
        {"secondaries, tab row between keys", kSecondaries, {938.5, 718}, 2, Point{229.5, 499}},
        {"secondaries, fixed fraction", kSecondaries, {1000, 718}, 10, Point{922.4, 288}},
        {"secondaries, index past the table", kSecondaries, {1000, 718}, 42, std::nullopt},
    };
    // Each case starts from kUntouched and a miss expects kUntouched, so a failed lookup must also
    // leave the point alone.
    for (const PointCase& c : cases) {
        SCOPED_TRACE(c.what);
        Point point = kUntouched;
        // The slider cases expect y unchanged, so that calculator sets only x.
        const bool found = c.calculator.GetPointOfInterestForWindowSize(c.size, c.index, point);
        EXPECT_EQ(found, c.expected.has_value());
        const Point expected = c.expected.value_or(kUntouched);
        // The tolerance lets fractional expectations such as 229.5 and 922.4 compare exactly
        // enough.
        EXPECT_NEAR(point.x, expected.x, 1e-3);
        EXPECT_NEAR(point.y, expected.y, 1e-3);
    }
}

// Index 1's range runs from width 320 to 406 (86 wide) and x from 51 to 73 (22), so width 400 is
// 80 along it: 51 + 80 / 86 * 22 = 71.465, left unrounded.
TEST(PointCalculatorTest, AnUnroundedSliderPointAndAMovingFraction) {
    Point point;
    ASSERT_TRUE(kJogShuttle.GetPointOfInterestForWindowSize({400, 300}, 1, point));
    EXPECT_NEAR(point.x, 51 + 80.0 / 86 * 22, 1e-4);  // 71.465...
    // The fraction for index 0 is 0.2422 at width 682 and 0.224 at width 1920, so it changes with
    // the width.
    ASSERT_TRUE(kSecondaries.GetPointOfInterestForWindowSize({682, 718}, 0, point));
    EXPECT_NEAR(point.x, 682 * 0.2422, 1e-3);
    ASSERT_TRUE(kSecondaries.GetPointOfInterestForWindowSize({1920, 718}, 0, point));
    EXPECT_NEAR(point.x, 1920 * 0.224, 1e-3);
}

// Heights up to 382 search from layout 0, from 383 from layout 44; each band
// ends where the next begins.
TEST(PointCalculatorTest, LayoutsAreChosenByWidthAndHeightBands) {
    struct Case {
        WindowSize size;
        std::optional<std::size_t> layout;
    };
    // Heights 382 and 383 fall on either side of the two searches. 1921 x 1202 is past the last
    // band and 267 is below the first, so both give no layout.
    const Case cases[] = {
        {{322, 268}, 0},    {{405, 320}, 0},  {{322, 321}, 1},   {{322, 382}, 1},
        {{322, 383}, 44},   {{406, 382}, 3},  {{589, 399}, 48},  {{589, 400}, 49},
        {{822, 484}, 54},   {{822, 485}, 63}, {{1442, 692}, 72}, {{1921, 1201}, 83},
        {{1921, 1202}, {}}, {{322, 267}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kColorCorrect.GetLayoutsForWindowSize(c.size), c.layout)
            << c.size.width << " x " << c.size.height;
    }
    // The limits calculator's bands break between heights 479 and 480 and between 695 and 696.
    EXPECT_EQ(kWithLimits.GetLayoutsForWindowSize({322, 479}), 0u);
    EXPECT_EQ(kWithLimits.GetLayoutsForWindowSize({322, 480}), 1u);
    EXPECT_EQ(kWithLimits.GetLayoutsForWindowSize({322, 695}), 1u);
    EXPECT_EQ(kWithLimits.GetLayoutsForWindowSize({1921, 696}), 2u);
}

// A layout not measured yet gives no point rather than a made-up one.
TEST(PointCalculatorTest, ALayoutWithoutMeasurementsGivesNoPoint) {
    // 322 x 382 falls in layout 1 and 322 x 600 in the limits calculator's layout 1, so neither of
    // those has measurements.
    Point point = kUntouched;
    EXPECT_FALSE(kColorCorrect.GetPointOfInterestForWindowSize({322, 382}, 0, point));
    EXPECT_FALSE(kWithLimits.GetPointOfInterestForWindowSize({322, 600}, 0, point));
    // Both failures leave the point as it was.
    EXPECT_EQ(point, kUntouched);
}

TEST(PointCalculatorTest, FooterHeightsComeOffTheWindow) {
    struct Case {
        double height;
        double adjusted;
    };
    const Case cases[] = {
        {478, 363},      // fixed footer below the rows
        {600, 444},      // 136 + 21 * 58 / 62 = 155.6...
        {541.5, 541.5},  // between two rows: unchanged
        {693, 506},      // last row's end
        {694, 507},      // fixed footer above the rows
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(
            VNL_Driver_FCP_ColorCorrectAdjustedPointCalculator::AdjustWindowSize({500, c.height})
                .height,
            c.adjusted)
            << c.height;
    }
}

}  // namespace
