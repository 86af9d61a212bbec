#pragma once
// The placeholder for "no display function": what the driver is sent when a
// display's function is deleted. Read back from an archive it gives none.

#include "app/model/VNLActionTypes.h"
#include "app/model/VNLDisplayAction.h"

namespace vnl::app {

class VNLNULLDisplayAction final : public VNLDisplayAction {
  public:
    VNLNULLDisplayAction() = default;
    std::unique_ptr<VNLAction> clone() const override {
        return std::make_unique<VNLNULLDisplayAction>(*this);
    }
    std::int64_t actionType() const override { return ActionType::NullDisplayAction; }
    std::optional<std::string> text() const override { return std::nullopt; }
};

}  // namespace vnl::app
