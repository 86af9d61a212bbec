/*
 * Answers a point's offset in the window from the window's size alone, with no state beyond the
 * static tables. GetPointOfInterestForWindowSize checks the index, then takes x from TabX for tab
 * points or from FractionX for the rest, and takes y from Y. TabX and Y walk their ascending
 * tables to the first row at or above the size, interpolate from the row below with Between, and
 * clamp outside the tables. One shared instance comes from DefaultPointCalculator.
 */
#include "VNL_MIDI_Drivers/actions/points/VNL_Driver_Color_SecondariesPointCalculator.h"

using Calculator = VNL_Driver_Color_SecondariesPointCalculator;

namespace {

// Each point's y at height 718, indexed by point. It is the only filled row of kVPosInfo, so Y
// returns these values at every height.
const std::array<float, Calculator::kPointCount> kHeight718{
    48,  48,  499, 499, 499, 499, 499, 499, 499, 499, 288, 311, 334, 499,
    499, 434, 412, 258, 279, 300, 120, 142, 164, 499, 499, 120, 142, 164,
    187, 499, 499, 207, 230, 253, 500, 500, 490, 462, 490, 478, 48,  450,
};

// Linear between (x0, y0) and (x1, y1) at x.
double Between(double x, double x0, double y0, double x1, double y1) {
    // Example: Between(768, 682, 162, 853, 209) = 162 + 47 * 86 / 171, about 185.64. x0 must
    // differ from x1.
    return y0 + (y1 - y0) * (x - x0) / (x1 - x0);
}

}  // namespace

// Rows stay in ascending width, and each x array is indexed by tab point minus kFirstTabPoint.
const std::array<Calculator::TabRow, 5> Calculator::kTabHPosInfo{{
    {682, {162, 229, 294, 359, 424, 489, 554, 619}},
    {853, {209, 291, 373, 455, 537, 619, 701, 783}},
    {1024, {250, 348, 446, 544, 642, 740, 838, 936}},
    {1280, {310, 432, 554, 676, 798, 920, 1042, 1164}},
    {1920, {439, 576, 695, 823, 951, 1079, 1207, 1335}},
}};

const std::array<Calculator::WidthPercent, Calculator::kPointCount> Calculator::kWidthPercents{{
    {0.2422f, 0.224f},  {0.3369f, 0.2906f}, {0.2422f, 0.224f},  {0.3369f, 0.2906f},
    {0.4316f, 0.3573f}, {0.5264f, 0.424f},  {0.6211f, 0.4906f}, {0.7581f, 0.5911f},
    {0.8504f, 0.6609f}, {0.9472f, 0.7302f}, {0.9224f, 0.9224f}, {0.9224f, 0.9224f},
    {0.9224f, 0.9224f}, {0.0918f, 0.1219f}, {0.1631f, 0.174f},  {0.2266f, 0.2266f},
    {0.7438f, 0.7438f}, {0.7438f, 0.7438f}, {0.7438f, 0.7438f}, {0.7438f, 0.7438f},
    {0.9224f, 0.9224f}, {0.9224f, 0.9224f}, {0.9224f, 0.9224f}, {0.0918f, 0.1219f},
    {0.1631f, 0.174f},  {0.9224f, 0.9224f}, {0.9224f, 0.9224f}, {0.9224f, 0.9224f},
    {0.8177f, 0.8177f}, {0.0918f, 0.1219f}, {0.1631f, 0.174f},  {0.9224f, 0.9224f},
    {0.9224f, 0.9224f}, {0.9224f, 0.9224f}, {0.6921f, 0.7224f}, {0.7654f, 0.7745f},
    {0.89f, 0.9005f},   {0.89f, 0.9005f},   {0.89f, 0.9005f},   {0.89f, 0.9005f},
    {0.8604f, 0.8083f}, {0.89f, 0.9005f},
}};

// Heights stay ascending; Y skips rows whose y is null.
const std::array<Calculator::HeightRow, 6> Calculator::kVPosInfo{{
    {718, &kHeight718},
    {742, nullptr},
    {969, nullptr},
    {1140, nullptr},
    {1174, nullptr},
    {1574, nullptr},
}};

const Calculator& Calculator::DefaultPointCalculator() {
    static const Calculator calculator;
    return calculator;
}

double Calculator::TabX(double width, std::uint32_t index) {
    // Valid only for indices kFirstTabPoint to kLastTabPoint, which
    // GetPointOfInterestForWindowSize alone passes here.
    const std::size_t column = index - kFirstTabPoint;
    // Widths at or below the first row, and below, widths above the last row, take the end rows
    // unchanged.
    if (width <= kTabHPosInfo.front().width) {
        return kTabHPosInfo.front().x[column];
    }
    for (std::size_t row = 1; row < kTabHPosInfo.size(); ++row) {
        const TabRow& upper = kTabHPosInfo[row];
        if (width <= upper.width) {
            const TabRow& lower = kTabHPosInfo[row - 1];
            // Width 768 stops at the 853 row and, for point 2, interpolates from the 682 row to
            // about 185.64.
            return width == upper.width
                       ? upper.x[column]
                       : Between(width, lower.width, lower.x[column], upper.width, upper.x[column]);
        }
    }
    return kTabHPosInfo.back().x[column];
}

// No clamping: a window narrower or wider than the measured ones extends the
// line.
double Calculator::FractionX(double width, std::uint32_t index) {
    const WidthPercent& percent = kWidthPercents[index];
    // Example: point 0 at width 1301, halfway between the measured widths, gives 0.2422 + (0.224 -
    // 0.2422) * 0.5 = 0.2331, so x is about 303.26.
    const double fraction =
        percent.atNarrow == percent.atWide
            ? percent.atNarrow
            : Between(width, kNarrowWidth, percent.atNarrow, kWideWidth, percent.atWide);
    return width * fraction;
}

double Calculator::Y(double height, std::uint32_t index) {
    const HeightRow* lower = nullptr;
    for (const HeightRow& row : kVPosInfo) {
        if (!row.y) {
            continue;
        }
        // lower is the last filled row below the height; when there is none, or on an exact match,
        // the row's own y is used.
        if (height <= row.height) {
            return !lower || height == row.height
                       ? (*row.y)[index]
                       : Between(height, lower->height, (*lower->y)[index], row.height,
                                 (*row.y)[index]);
        }
        lower = &row;
    }
    // Taller than every filled row: the tallest filled row's y.
    return (*lower->y)[index];
}

bool Calculator::GetPointOfInterestForWindowSize(WindowSize size, std::uint32_t index,
                                                 Point& point) const {
    // An out-of-range index leaves point unchanged.
    if (index >= kPointCount) {
        return false;
    }
    const bool tabPoint = kFirstTabPoint <= index && index <= kLastTabPoint;
    point = {tabPoint ? TabX(size.width, index) : FractionX(size.width, index),
             Y(size.height, index)};
    return true;
}
