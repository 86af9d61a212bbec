#pragma once
// A display showing what the host sends for the emulated surface: one of its
// LCD lines or its pot values.

#include "app/model/VNLLCDDisplayAction.h"

namespace vnl::app {

class VNLDisplayEmulationAction : public VNLLCDDisplayAction {
  public:
    static constexpr std::int64_t kLine1 = 0;
    static constexpr std::int64_t kLine2 = 1;
    static constexpr std::int64_t kPotValues = 2;

    // The label of the source ("LCD Line 1", "LCD Line 2", "Pot Values").
    std::optional<std::string> text() const override { return text_; }
    // "Emulation- <label>".
    std::optional<std::string> actionDescriptor() const override;
    void writeTo(plist::Dict& dict) const override;

    std::int64_t displaySource() const { return displaySource_; }
    // Stores the source and takes its label; a source without a label keeps
    // the label it had.
    void setDisplaySource(std::int64_t source);
    std::int64_t firstEncoder() const { return firstEncoder_; }
    void setFirstEncoder(std::int64_t first) { firstEncoder_ = first; }
    std::int64_t numEncoders() const { return numEncoders_; }
    void setNumEncoders(std::int64_t count) { numEncoders_ = count; }
    std::int64_t displayWidth() const { return displayWidth_; }
    void setDisplayWidth(std::int64_t width) { displayWidth_ = width; }

  protected:
    VNLDisplayEmulationAction(VNLControl* control, std::int64_t source);
    VNLDisplayEmulationAction(const VNLArchiveReader& archive, VNLControl* control);

  private:
    std::optional<std::string> text_;
    std::int64_t displaySource_ = 0;
    std::int64_t firstEncoder_ = 0;
    std::int64_t numEncoders_ = 0;
    std::int64_t displayWidth_ = 0;
};

}  // namespace vnl::app
