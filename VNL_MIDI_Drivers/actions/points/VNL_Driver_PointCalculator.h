#pragma once
// Turns the size of an editing application's window into the position of one
// of its controls (a point of interest), relative to the window's top-left
// corner, y growing downwards. The calculators for the older editors work
// from positions measured at known window sizes; each is one shared,
// unchanging object (DefaultPointCalculator of each class).

#include <cstdint>

#include "VNL_MIDI_Drivers/services/WindowSize.h"
#include "platform/events/Point.h"

class VNL_Driver_PointCalculator {
  public:
    using Point = vnl::events::Point;

    VNL_Driver_PointCalculator() = default;
    virtual ~VNL_Driver_PointCalculator() = default;
    VNL_Driver_PointCalculator(const VNL_Driver_PointCalculator&) = delete;
    VNL_Driver_PointCalculator& operator=(const VNL_Driver_PointCalculator&) = delete;

    // Writes the point for the window size into point and returns true; false
    // (the point as it was) when the size or the index is outside the
    // calculator's tables.
    virtual bool GetPointOfInterestForWindowSize(WindowSize size, std::uint32_t index,
                                                 Point& point) const = 0;

    // A coordinate made whole: half up, as the editors' layouts were measured.
    static double Rounded(double coordinate);
};
