#pragma once
// A run of character positions of the host's LCD (start and length, eight
// bits each, as the host's offsets are), and the overlap of two runs.

#include <cstdint>

struct SVNLRange {
    std::uint8_t start = 0;
    std::uint8_t length = 0;
    bool operator==(const SVNLRange&) const = default;
};

// Whether the runs overlap; the overlap then goes to `overlap`. Runs that
// start together overlap even when one is empty.
bool RangesOverlap(SVNLRange a, SVNLRange b, SVNLRange& overlap);
