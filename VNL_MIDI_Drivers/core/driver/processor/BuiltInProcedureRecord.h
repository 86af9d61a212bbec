#pragma once
// What the built-in procedures share: the video editor's version (learnt when
// it comes to the front), whether the agent was set looking for the colour
// board since the last deactivation, and the colour board itself, made at the
// first use and kept for the life of the processor.

#include <cstdint>
#include <memory>

#include "VNL_MIDI_Drivers/services/BuiltInProcedureState.h"

class DriverContext;

class BuiltInProcedureRecord final : public BuiltInProcedureState {
  public:
    // The colour board asks the context's agent where the board's elements are.
    explicit BuiltInProcedureRecord(DriverContext& context);
    ~BuiltInProcedureRecord() override;

    std::uint32_t FCPXVersion() const override { return version_; }
    void SetFCPXVersion(std::uint32_t version) { version_ = version; }
    bool BuiltInProceduresActivated() const override { return activated_; }
    void SetBuiltInProceduresActivated(bool activated) override { activated_ = activated; }
    VNL_Driver_FCPX_ColorBoardPointCalculator& ColorBoardCalculator() override;

  private:
    DriverContext& context_;
    std::uint32_t version_ = kFCPXOtherVersion;
    bool activated_ = false;
    std::unique_ptr<VNL_Driver_FCPX_ColorBoardPointCalculator> colorBoard_;
};
