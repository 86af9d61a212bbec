#pragma once
// The timecode display showing the host's timecode in emulation mode.

#include "app/model/VNLActionTypes.h"
#include "app/model/VNLDisplayAction.h"

namespace vnl::app {

class VNLTimecodeDisplayEmulationAction final : public VNLDisplayAction {
  public:
    VNLTimecodeDisplayEmulationAction() = default;
    explicit VNLTimecodeDisplayEmulationAction(VNLControl* control) : VNLDisplayAction(control) {}
    VNLTimecodeDisplayEmulationAction(const VNLArchiveReader& archive, VNLControl* control)
        : VNLDisplayAction(archive, control) {}

    std::unique_ptr<VNLAction> clone() const override {
        return std::make_unique<VNLTimecodeDisplayEmulationAction>(*this);
    }
    std::int64_t actionType() const override { return ActionType::TimecodeDisplayEmulation; }
    std::optional<std::string_view> editorTabID() const override { return EditorTab::Emulation; }
    // The editors' sample.
    std::optional<std::string> text() const override { return "01:00:00:00"; }
    // Names the emulation mode of the model's selected keyset.
    std::optional<std::string> actionDescriptor() const override;
};

}  // namespace vnl::app
