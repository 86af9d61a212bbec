#pragma once
// The colour-correction points of the filters that sit above a footer in the
// "Viewer:" window: the footer's height, which grows with the window, comes
// off the window's height before the layouts are looked up.

#include <array>

#include "VNL_MIDI_Drivers/actions/points/VNL_Driver_FCP_ColorCorrectPointCalculator.h"

class VNL_Driver_FCP_ColorCorrectAdjustedPointCalculator
    : public VNL_Driver_FCP_ColorCorrectPointCalculator {
  public:
    // Footer heights measured at window heights: in each row the footer grows
    // linearly from (windowFrom, footerFrom) to (windowTo, footerTo).
    struct FooterRow {
        float windowFrom;
        float footerFrom;
        float windowTo;
        float footerTo;
    };
    // Below the first row and above the last the footer is fixed.
    static constexpr double kShortWindowHeight = 478;
    static constexpr double kShortWindowFooter = 115;
    static constexpr double kTallWindowHeight = 693;
    static constexpr double kTallWindowFooter = 187;

    static const VNL_Driver_FCP_ColorCorrectAdjustedPointCalculator& DefaultPointCalculator();

    bool GetPointOfInterestForWindowSize(WindowSize size, std::uint32_t index,
                                         Point& point) const override;
    // The size without the footer; a height between two rows stays as it is.
    static WindowSize AdjustWindowSize(WindowSize size);

    static const std::array<FooterRow, 4> kFooterSizes;

  private:
    VNL_Driver_FCP_ColorCorrectAdjustedPointCalculator() = default;
};
