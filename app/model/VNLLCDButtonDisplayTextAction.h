#pragma once
// Text on a plain LCD-button label. Kept for completeness of the family: no
// factory path makes it, and an archive holding its code reads as no action.

#include "app/model/VNLActionTypes.h"
#include "app/model/VNLDisplayTextAction.h"

namespace vnl::app {

class VNLLCDButtonDisplayTextAction final : public VNLDisplayTextAction {
  public:
    VNLLCDButtonDisplayTextAction(VNLControl* control, std::optional<std::string> text)
        : VNLDisplayTextAction(control, std::move(text)) {}

    std::unique_ptr<VNLAction> clone() const override {
        return std::make_unique<VNLLCDButtonDisplayTextAction>(*this);
    }
    std::int64_t actionType() const override { return ActionType::LCDButtonDisplayText; }
    std::optional<std::string_view> editorTabID() const override { return EditorTab::Text; }
};

}  // namespace vnl::app
