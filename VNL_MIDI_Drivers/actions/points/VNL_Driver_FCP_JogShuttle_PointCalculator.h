#pragma once
// The horizontal distance of the shuttle slider from the edge of Final Cut
// Pro's windows (Canvas, Timeline, Viewer: indices 0 and 1; Log and Capture:
// indices 2 and 3), from positions measured at known widths. Only x is
// computed: the caller knows the slider's height above the bottom edge and
// from which edge x counts. Indices 0 and 2 give whole pixels.

#include <array>

#include "VNL_MIDI_Drivers/actions/points/SFCPPositionRange.h"
#include "VNL_MIDI_Drivers/actions/points/VNL_Driver_PointCalculator.h"

class VNL_Driver_FCP_JogShuttle_PointCalculator : public VNL_Driver_PointCalculator {
  public:
    // The index whose point is in the Log and Capture window.
    static constexpr std::uint32_t kFirstLogAndCaptureIndex = 2;
    static constexpr std::uint32_t kPointCount = 4;

    static const VNL_Driver_FCP_JogShuttle_PointCalculator& DefaultPointCalculator();

    // Sets point.x only; false (point untouched) for a width no range holds.
    bool GetPointOfInterestForWindowSize(WindowSize size, std::uint32_t index,
                                         Point& point) const override;

    static const std::array<SFCPPositionInfo, 4> kPositionInfo;
    static const std::array<SFCPPositionInfo, 2> kLogAndCapturePositionInfo;

  private:
    VNL_Driver_FCP_JogShuttle_PointCalculator();

    std::array<SFCPPositionRange, 2> ranges_;
    std::array<SFCPPositionRange, 1> logAndCaptureRanges_;
};
