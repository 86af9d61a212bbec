#pragma once
// What the built-in procedures for the video editor share across all their
// actions: the editor's version (its colour board moved between versions),
// the colour board as the agent finds it, and whether the agent was already
// set looking for the board since the procedures were last deactivated.

#include <cstdint>

class VNL_Driver_FCPX_ColorBoardPointCalculator;

class BuiltInProcedureState {
  public:
    // The Final Cut Pro X version built-in procedures follow.
    enum FCPXVersionCode : std::uint32_t {
        kFCPXOtherVersion = 0,
        kFCPXVersion10_2 = 1,
        kFCPXVersion10_3 = 2,
    };

    virtual ~BuiltInProcedureState() = default;
    virtual std::uint32_t FCPXVersion() const = 0;
    virtual bool BuiltInProceduresActivated() const = 0;
    virtual void SetBuiltInProceduresActivated(bool activated) = 0;
    // Made at the first use and kept for the life of the driver.
    virtual VNL_Driver_FCPX_ColorBoardPointCalculator& ColorBoardCalculator() = 0;
};
