/*
 * Removes a footer height from the window's height and passes the shorter size to the base class's
 * layout lookup. The footer is fixed outside 478 to 693 and interpolated within a row of
 * kFooterSizes.
 */
#include "VNL_MIDI_Drivers/actions/points/VNL_Driver_FCP_ColorCorrectAdjustedPointCalculator.h"

#include <cmath>

using Calculator = VNL_Driver_FCP_ColorCorrectAdjustedPointCalculator;

const std::array<Calculator::FooterRow, 4> Calculator::kFooterSizes{{
    {478, 116, 541, 136},
    {542, 136, 604, 157},
    {605, 157, 668, 178},
    {669, 179, 693, 187},
}};

const Calculator& Calculator::DefaultPointCalculator() {
    static const Calculator calculator;
    return calculator;
}

WindowSize Calculator::AdjustWindowSize(WindowSize size) {
    if (size.height <= kShortWindowHeight) {
        // Example: height 400 becomes 285.
        return {size.width, size.height - kShortWindowFooter};
    }
    if (size.height > kTallWindowHeight) {
        return {size.width, size.height - kTallWindowFooter};
    }
    for (const FooterRow& row : kFooterSizes) {
        // Both ends count, so 541 takes footer 136 from row 0.
        if (row.windowFrom <= size.height && size.height <= row.windowTo) {
            const float heightSpan = row.windowTo - row.windowFrom;
            const float footerSpan = row.footerTo - row.footerFrom;
            const float footer =
                row.footerFrom +
                footerSpan * static_cast<float>((size.height - row.windowFrom) / heightSpan);
            // Example: height 510 in row 0 gives a footer of 116 + 20 * 32 / 63, about 126.16, so
            // 383.84 truncates to 383.
            return {size.width, std::trunc(size.height - footer)};
        }
    }
    return size;
}

bool Calculator::GetPointOfInterestForWindowSize(WindowSize size, std::uint32_t index,
                                                 Point& point) const {
    return VNL_Driver_FCP_ColorCorrectPointCalculator::GetPointOfInterestForWindowSize(
        AdjustWindowSize(size), index, point);
}
