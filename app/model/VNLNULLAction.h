#pragma once
// The placeholder for "no action": what the driver is sent when a control's
// action is deleted. Read back from an archive it gives no action.

#include "app/model/VNLAction.h"
#include "app/model/VNLActionTypes.h"

namespace vnl::app {

class VNLNULLAction final : public VNLAction {
  public:
    VNLNULLAction() = default;
    std::unique_ptr<VNLAction> clone() const override {
        return std::make_unique<VNLNULLAction>(*this);
    }
    std::int64_t actionType() const override { return ActionType::NullAction; }
};

}  // namespace vnl::app
