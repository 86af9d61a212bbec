#pragma once
// Points of the colour-correction filters with limit controls in the
// "Viewer:" window (indices 0 to 19), in three height bands: each layout
// holds the 20 points at its smallest and at its largest size, and a size in
// between is interpolated along each axis on its own. A height on the border
// of two bands belongs to the lower one. A size in a layout not measured yet
// has no point.

#include <array>
#include <cstddef>
#include <optional>

#include "VNL_MIDI_Drivers/actions/points/VNL_Driver_PointCalculator.h"

class VNL_Driver_FCP_ColorCorrectionWLimitsPointCalculator : public VNL_Driver_PointCalculator {
  public:
    static constexpr std::size_t kPointCount = 20;
    static constexpr std::size_t kLayoutCount = 3;

    using Points = std::array<Point, kPointCount>;
    struct Layout {
        WindowSize smallest;
        WindowSize largest;
        // The points at both sizes; none while the layout is not measured.
        const Points* atSmallest;
        const Points* atLargest;
    };

    static const VNL_Driver_FCP_ColorCorrectionWLimitsPointCalculator& DefaultPointCalculator();

    bool GetPointOfInterestForWindowSize(WindowSize size, std::uint32_t index,
                                         Point& point) const override;
    // The index of the layout covering the size (measured or not), or none.
    std::optional<std::size_t> GetLayoutsForWindowSize(WindowSize size) const;

    static const std::array<Layout, kLayoutCount> kLayouts;

  private:
    VNL_Driver_FCP_ColorCorrectionWLimitsPointCalculator() = default;
};
