/*
 * Finds the overlap by which run starts first; the ends are computed in eight bits.
 */
#include "VNL_MIDI_Drivers/actions/displays/SVNLRange.h"

#include <algorithm>

bool RangesOverlap(SVNLRange a, SVNLRange b, SVNLRange& overlap) {
    const auto aEnd = static_cast<std::uint8_t>(a.start + a.length);
    const auto bEnd = static_cast<std::uint8_t>(b.start + b.length);
    if (a.start == b.start) {
        overlap = {a.start, std::min(a.length, b.length)};
        return true;
    }
    if (a.start < b.start) {
        if (aEnd <= b.start) {
            return false;
        }
        // For example, a = {2, 5} and b = {4, 6}: aEnd is 7, so the overlap is {4, min(3, 6)} =
        // {4, 3}.
        overlap = {b.start, std::min(static_cast<std::uint8_t>(aEnd - b.start), b.length)};
        return true;
    }
    if (a.start >= bEnd) {
        return false;
    }
    overlap = {a.start, static_cast<std::uint8_t>(std::min(aEnd, bEnd) - a.start)};
    return true;
}
