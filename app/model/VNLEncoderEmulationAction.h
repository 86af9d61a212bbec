#pragma once
// An encoder or a fader playing a pot, fader or display-scroll control of the
// emulated surface. The two differ only in their type code (template below).

#include "app/model/VNLEmulationAction.h"

namespace vnl::app {

template <std::int64_t Code>
class VNLEncoderEmulationActionKind final : public VNLEmulationAction {
  public:
    VNLEncoderEmulationActionKind() = default;
    VNLEncoderEmulationActionKind(VNLControl* control, const VNLEmulatedControl& emulated)
        : VNLEmulationAction(control, emulated) {}
    VNLEncoderEmulationActionKind(const VNLArchiveReader& archive, VNLControl* control)
        : VNLEmulationAction(archive, control) {}

    std::unique_ptr<VNLAction> clone() const override {
        return std::make_unique<VNLEncoderEmulationActionKind>(*this);
    }
    std::int64_t actionType() const override { return Code; }
    std::optional<std::string_view> editorTabID() const override { return EditorTab::Emulation; }
    std::optional<std::string> actionDescriptor() const override;
};

using VNLEncoderEmulationAction = VNLEncoderEmulationActionKind<ActionType::EncoderEmulation>;
using VNLFaderEmulationAction = VNLEncoderEmulationActionKind<ActionType::FaderEmulation>;

}  // namespace vnl::app
