#pragma once
// The jog wheel playing the emulated surface's jog wheel, with the jog speed
// handed to the driver.

#include "app/model/VNLEmulationAction.h"

namespace vnl::app {

class VNLJogEmulationAction final : public VNLEmulationAction {
  public:
    VNLJogEmulationAction(VNLControl* control, const VNLEmulatedControl& emulated)
        : VNLEmulationAction(control, emulated) {}
    // Group 0, control 0, the only control of its group.
    VNLJogEmulationAction(VNLControl* control, std::uint32_t jogSpeed)
        : VNLEmulationAction(control, {0, 0, false, true}), jogSpeed_(jogSpeed) {}
    VNLJogEmulationAction(const VNLArchiveReader& archive, VNLControl* control);

    std::unique_ptr<VNLAction> clone() const override {
        return std::make_unique<VNLJogEmulationAction>(*this);
    }
    std::int64_t actionType() const override { return ActionType::JogEmulation; }
    std::optional<std::string_view> editorTabID() const override { return EditorTab::Emulation; }
    std::optional<std::string> actionDescriptor() const override { return "Emulation- jog"; }
    void writeTo(plist::Dict& dict) const override;

    std::uint32_t jogSpeed() const { return jogSpeed_; }
    void setJogSpeed(std::uint32_t speed) { jogSpeed_ = speed; }

  private:
    std::uint32_t jogSpeed_ = 0;
};

}  // namespace vnl::app
