#pragma once
// User text on a line of the main LCD.

#include "app/model/VNLActionTypes.h"
#include "app/model/VNLDisplayTextAction.h"

namespace vnl::app {

class VNLLCDDisplayTextAction final : public VNLDisplayTextAction {
  public:
    // The text stays whole until the action is attached to a display again.
    VNLLCDDisplayTextAction(VNLControl* control, std::optional<std::string> text)
        : VNLDisplayTextAction(control, std::move(text)) {}
    VNLLCDDisplayTextAction(const VNLArchiveReader& archive, VNLControl* control)
        : VNLDisplayTextAction(archive, control) {}

    std::unique_ptr<VNLAction> clone() const override {
        return std::make_unique<VNLLCDDisplayTextAction>(*this);
    }
    std::int64_t actionType() const override { return ActionType::LCDDisplayText; }
    std::optional<std::string_view> editorTabID() const override { return EditorTab::Text; }
    // Attaching cuts the text to the display's width.
    void setOwningControl(VNLControl* control) override;
};

}  // namespace vnl::app
