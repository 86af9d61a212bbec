#pragma once
// One linear piece of a slider's measured positions: between two window
// widths (keys) the slider's distance from the window's edge grows linearly.

struct SFCPPositionInfo {
    float key;       // window width
    float position;  // distance from the window's edge
};

class SFCPPositionRange {
  public:
    // The distance for a key outside the range.
    static constexpr float kOutOfRange = -1;

    SFCPPositionRange(const SFCPPositionInfo& start, const SFCPPositionInfo& end);

    bool InRange(float key) const { return start_.key <= key && key <= end_.key; }
    // The distance for the key, made whole (half up) when asked; kOutOfRange
    // outside the range.
    float CalcDistanceFromEdge(float key, bool whole) const;

  private:
    const SFCPPositionInfo& start_;
    const SFCPPositionInfo& end_;
    float keySpan_;
    float positionSpan_;
};
