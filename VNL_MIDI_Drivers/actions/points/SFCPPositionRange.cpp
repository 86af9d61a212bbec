/*
 * Interpolates a distance linearly between a range's two measured ends. It returns an end's
 * position exactly when the key equals that end, and kOutOfRange outside the range.
 */
#include "VNL_MIDI_Drivers/actions/points/SFCPPositionRange.h"

#include <cmath>

SFCPPositionRange::SFCPPositionRange(const SFCPPositionInfo& start, const SFCPPositionInfo& end)
    : start_(start),
      end_(end),
      keySpan_(end.key - start.key),
      positionSpan_(end.position - start.position) {}

float SFCPPositionRange::CalcDistanceFromEdge(float key, bool whole) const {
    if (!InRange(key)) {
        return kOutOfRange;
    }
    if (key == start_.key) {
        return start_.position;
    }
    if (key == end_.key) {
        return end_.position;
    }
    // Example: ends (100, 10) and (200, 30) with key 150 give 50 / 100 * 20 + 10 = 20. A range
    // whose two keys are equal has already returned above, so keySpan_ is never zero here.
    const float distance = (key - start_.key) / keySpan_ * positionSpan_ + start_.position;
    return whole ? std::trunc(distance + 0.5f) : distance;
}
