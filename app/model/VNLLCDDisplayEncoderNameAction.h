#pragma once
// An LCD line naming the encoders above or below it, as the layout service's
// source record for the owning display says.

#include "app/model/VNLActionTypes.h"
#include "app/model/VNLDisplayControlNameAction.h"

namespace vnl::app {

class VNLLCDDisplayEncoderNameAction final : public VNLDisplayControlNameAction {
  public:
    explicit VNLLCDDisplayEncoderNameAction(VNLControl* control);
    VNLLCDDisplayEncoderNameAction(const VNLArchiveReader& archive, VNLControl* control)
        : VNLDisplayControlNameAction(archive, control) {}

    std::unique_ptr<VNLAction> clone() const override {
        return std::make_unique<VNLLCDDisplayEncoderNameAction>(*this);
    }
    std::int64_t actionType() const override { return ActionType::LCDDisplayEncoderName; }
    std::optional<std::string_view> editorTabID() const override { return EditorTab::EncoderNames; }
    std::optional<std::string> actionDescriptor() const override { return "Encoder Names"; }

  protected:
    std::optional<Source> sourceFromControl() const override;
};

}  // namespace vnl::app
