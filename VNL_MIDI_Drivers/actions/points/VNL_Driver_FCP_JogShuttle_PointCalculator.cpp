/*
 * Gives the shuttle slider's x for a window width by passing the width, as a float, to the first
 * position range that holds it. Indices below 2 search the two ranges built from kPositionInfo,
 * and indices 2 and 3 search the single range built from kLogAndCapturePositionInfo. An even index
 * asks the range for a whole value.
 */
#include "VNL_MIDI_Drivers/actions/points/VNL_Driver_FCP_JogShuttle_PointCalculator.h"

#include <span>

using Calculator = VNL_Driver_FCP_JogShuttle_PointCalculator;

const std::array<SFCPPositionInfo, 4> Calculator::kPositionInfo{{
    {320, 51},
    {406, 73},
    {407, 63},
    {3840, 921},
}};
const std::array<SFCPPositionInfo, 2> Calculator::kLogAndCapturePositionInfo{{
    {895, 439},
    {2169, 1323},
}};

const Calculator& Calculator::DefaultPointCalculator() {
    static const Calculator calculator;
    return calculator;
}

// Consecutive measured positions pair up into ranges: entries 0 and 1, then entries 2 and 3.
Calculator::VNL_Driver_FCP_JogShuttle_PointCalculator()
    : ranges_{SFCPPositionRange(kPositionInfo[0], kPositionInfo[1]),
              SFCPPositionRange(kPositionInfo[2], kPositionInfo[3])},
      logAndCaptureRanges_{
          SFCPPositionRange(kLogAndCapturePositionInfo[0], kLogAndCapturePositionInfo[1])} {}

bool Calculator::GetPointOfInterestForWindowSize(WindowSize size, std::uint32_t index,
                                                 Point& point) const {
    if (index >= kPointCount) {
        return false;
    }
    const std::span<const SFCPPositionRange> ranges =
        index >= kFirstLogAndCaptureIndex ? std::span<const SFCPPositionRange>(logAndCaptureRanges_)
                                          : std::span<const SFCPPositionRange>(ranges_);
    const bool whole = index % 2 == 0;
    const auto width = static_cast<float>(size.width);
    for (const SFCPPositionRange& range : ranges) {
        if (range.InRange(width)) {
            point.x = range.CalcDistanceFromEdge(width, whole);
            return true;
        }
    }
    // No range holds the width, so point is left as it was.
    return false;
}
