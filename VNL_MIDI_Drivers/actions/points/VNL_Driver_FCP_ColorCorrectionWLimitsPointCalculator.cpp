/*
 * Maps a window size to one of the 20 control points. It finds the first layout whose size range
 * holds the size, then interpolates each coordinate between the point at that layout's smallest
 * size and the point at its largest size. Layouts are tried in table order, so a height shared by
 * two bands goes to the earlier one. A layout with no measured points answers false, as does a
 * size in no layout or an index of 20 or more.
 */
#include "VNL_MIDI_Drivers/actions/points/VNL_Driver_FCP_ColorCorrectionWLimitsPointCalculator.h"

using Calculator = VNL_Driver_FCP_ColorCorrectionWLimitsPointCalculator;

namespace {

const Calculator::Points kLayout0Smallest{{
    {14, 280}, {12, 295},  {0, 0},     {152, 284}, {0, 0},     {14, 320},  {12, 334},
    {0, 0},    {81, 324},  {0, 0},     {160, 320}, {158, 334}, {0, 0},     {227, 324},
    {0, 0},    {174, 359}, {174, 375}, {310, 293}, {310, 321}, {310, 349},
}};
const Calculator::Points kLayout0Largest{{
    {14, 378}, {12, 390},  {0, 0},     {954, 380},  {0, 0},      {14, 416},   {12, 430},
    {0, 0},    {480, 420}, {0, 0},     {959, 416},  {958, 430},  {0, 0},      {1426, 420},
    {0, 0},    {974, 451}, {974, 467}, {1903, 382}, {1903, 412}, {1903, 442},
}};

}  // namespace

// Each entry is the smallest size, the largest size, then both point tables; the entries set both
// pointers or neither.
const std::array<Calculator::Layout, Calculator::kLayoutCount> Calculator::kLayouts{{
    {{322, 383}, {1921, 479}, &kLayout0Smallest, &kLayout0Largest},
    {{322, 479}, {1921, 695}, nullptr, nullptr},
    {{322, 695}, {1921, 1201}, nullptr, nullptr},
}};

const Calculator& Calculator::DefaultPointCalculator() {
    static const Calculator calculator;
    return calculator;
}

std::optional<std::size_t> Calculator::GetLayoutsForWindowSize(WindowSize size) const {
    for (std::size_t layout = 0; layout < kLayouts.size(); ++layout) {
        const Layout& l = kLayouts[layout];
        if (l.smallest.width <= size.width && size.width <= l.largest.width &&
            l.smallest.height <= size.height && size.height <= l.largest.height) {
            return layout;
        }
    }
    return std::nullopt;
}

bool Calculator::GetPointOfInterestForWindowSize(WindowSize size, std::uint32_t index,
                                                 Point& point) const {
    const std::optional<std::size_t> found = GetLayoutsForWindowSize(size);
    if (!found || !kLayouts[*found].atSmallest || index >= kPointCount) {
        return false;
    }
    const Layout& layout = kLayouts[*found];
    const Point from = (*layout.atSmallest)[index];
    const Point to = (*layout.atLargest)[index];
    // Single-precision factors, as the editor's own arithmetic.
    const double fx = static_cast<float>((size.width - layout.smallest.width) /
                                         (layout.largest.width - layout.smallest.width));
    const double fy = static_cast<float>((size.height - layout.smallest.height) /
                                         (layout.largest.height - layout.smallest.height));
    // x follows the width alone and y the height alone. For size (1921, 431) in layout 0, fx is 1
    // and fy is (431 - 383) / 96 = 0.5, so point 3 moves from {152, 284} to {954, 332}.
    point = {Rounded(from.x + (to.x - from.x) * fx), Rounded(from.y + (to.y - from.y) * fy)};
    return true;
}
