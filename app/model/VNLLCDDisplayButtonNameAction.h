#pragma once
// An LCD line naming buttons. The layout service has a source record for
// button names only where the hardware has such a line; without one the line
// shows nothing.

#include "app/model/VNLActionTypes.h"
#include "app/model/VNLDisplayControlNameAction.h"

namespace vnl::app {

class VNLLCDDisplayButtonNameAction final : public VNLDisplayControlNameAction {
  public:
    explicit VNLLCDDisplayButtonNameAction(VNLControl* control);
    VNLLCDDisplayButtonNameAction(const VNLArchiveReader& archive, VNLControl* control)
        : VNLDisplayControlNameAction(archive, control) {}

    std::unique_ptr<VNLAction> clone() const override {
        return std::make_unique<VNLLCDDisplayButtonNameAction>(*this);
    }
    std::int64_t actionType() const override { return ActionType::LCDDisplayButtonName; }
    std::optional<std::string_view> editorTabID() const override { return EditorTab::ButtonNames; }
    std::optional<std::string> actionDescriptor() const override { return "Button Names"; }

  protected:
    std::optional<Source> sourceFromControl() const override;
};

}  // namespace vnl::app
