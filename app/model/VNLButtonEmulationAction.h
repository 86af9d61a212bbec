#pragma once
// A button playing one button of the emulated surface.

#include "app/model/VNLEmulationAction.h"

namespace vnl::app {

class VNLButtonEmulationAction final : public VNLEmulationAction {
  public:
    VNLButtonEmulationAction(VNLControl* control, const VNLEmulatedControl& emulated)
        : VNLEmulationAction(control, emulated) {}
    VNLButtonEmulationAction(const VNLArchiveReader& archive, VNLControl* control)
        : VNLEmulationAction(archive, control) {}

    std::unique_ptr<VNLAction> clone() const override {
        return std::make_unique<VNLButtonEmulationAction>(*this);
    }
    std::int64_t actionType() const override { return ActionType::ButtonEmulation; }
    std::optional<std::string_view> editorTabID() const override { return EditorTab::Emulation; }
    // Named controls show the emulated button's name where it has one.
    std::optional<std::string> actionDescriptor() const override;
};

}  // namespace vnl::app
