#pragma once
// Points of the colour-secondaries controls in the window whose title holds
// "Color:" (indices 0 to 41). The x of the tab row (points 2 to 9) is
// interpolated between positions measured at five widths; every other x is
// a fraction of the width that moves linearly from its value at width 682 to
// its value at width 1920. y is interpolated between rows measured at window
// heights; rows not measured yet take no part. Nothing is made whole.

#include <array>
#include <cstddef>

#include "VNL_MIDI_Drivers/actions/points/VNL_Driver_PointCalculator.h"

class VNL_Driver_Color_SecondariesPointCalculator : public VNL_Driver_PointCalculator {
  public:
    static constexpr std::size_t kPointCount = 42;
    static constexpr std::uint32_t kFirstTabPoint = 2;
    static constexpr std::uint32_t kLastTabPoint = 9;
    static constexpr std::size_t kTabPointCount = kLastTabPoint - kFirstTabPoint + 1;
    // The widths the fractions were measured at.
    static constexpr double kNarrowWidth = 682;
    static constexpr double kWideWidth = 1920;

    struct TabRow {
        float width;
        std::array<float, kTabPointCount> x;
    };
    struct WidthPercent {
        float atNarrow;
        float atWide;
    };
    struct HeightRow {
        float height;
        // The y of every point; none while the row is not measured.
        const std::array<float, kPointCount>* y;
    };

    static const VNL_Driver_Color_SecondariesPointCalculator& DefaultPointCalculator();

    bool GetPointOfInterestForWindowSize(WindowSize size, std::uint32_t index,
                                         Point& point) const override;

    static const std::array<TabRow, 5> kTabHPosInfo;
    static const std::array<WidthPercent, kPointCount> kWidthPercents;
    static const std::array<HeightRow, 6> kVPosInfo;

  private:
    VNL_Driver_Color_SecondariesPointCalculator() = default;

    static double TabX(double width, std::uint32_t index);
    static double FractionX(double width, std::uint32_t index);
    static double Y(double height, std::uint32_t index);
};
