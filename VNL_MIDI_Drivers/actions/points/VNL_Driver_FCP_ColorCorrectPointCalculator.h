#pragma once
// Points of the colour-correction filters in Final Cut Pro's "Viewer:"
// window (indices 0 to 10). The filters' layout was measured at the corners
// of 84 size ranges (layouts): each layout holds the 11 points at its
// smallest size (A), at its largest width (B), at its largest height (C) and
// at both (D); a size inside the range is interpolated between them, first
// along the width on the top and bottom edges, then along the height.
//
// Heights from 383 use layouts 44 to 83 only. A size in the range of a layout
// whose corners have not been measured yet has no point, as a size outside
// every range has none.

#include <array>
#include <cstddef>
#include <optional>

#include "VNL_MIDI_Drivers/actions/points/VNL_Driver_PointCalculator.h"

class VNL_Driver_FCP_ColorCorrectPointCalculator : public VNL_Driver_PointCalculator {
  public:
    static constexpr std::size_t kPointCount = 11;
    static constexpr std::size_t kLayoutCount = 84;
    // The first layout of the tall windows, and the height they start at.
    static constexpr std::size_t kFirstTallLayout = 44;
    static constexpr double kTallHeight = 383;

    struct Range {
        double from;
        double to;
        bool Contains(double value) const { return from <= value && value <= to; }
    };
    // The sizes a layout covers, both ends included.
    struct LayoutKey {
        Range width;
        Range height;
    };
    using Points = std::array<Point, kPointCount>;
    // The points measured at the four corners of a layout.
    struct Corners {
        Points a;  // at (width.from, height.from)
        Points b;  // at (width.to, height.from)
        Points c;  // at (width.from, height.to)
        Points d;  // at (width.to, height.to)
    };

    static const VNL_Driver_FCP_ColorCorrectPointCalculator& DefaultPointCalculator();

    bool GetPointOfInterestForWindowSize(WindowSize size, std::uint32_t index,
                                         Point& point) const override;
    // The index of the layout covering the size (measured or not), or none.
    std::optional<std::size_t> GetLayoutsForWindowSize(WindowSize size) const;

    static const std::array<LayoutKey, kLayoutCount>& LayoutKeys();

  protected:
    VNL_Driver_FCP_ColorCorrectPointCalculator();

  private:
    // What interpolation needs of a measured layout, worked out once.
    struct Spans {
        const Corners* corners;
        double widthSpan;   // B.width - A.width
        double heightSpan;  // D.height - A.height
        Points top;         // B - A, point by point
        Points bottom;      // D - C, point by point
    };

    std::array<std::optional<Spans>, kLayoutCount> spans_;
};
