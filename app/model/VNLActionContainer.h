#pragma once
// Holds the action the inspector is editing: a copy of the inspected
// control's action, changed by the editor panes and read by the controller
// when it applies an edit. Empty means "no action".

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/model/VNLAction.h"

namespace vnl::app {

class VNLActionContainer {
  public:
    VNLActionContainer() = default;
    explicit VNLActionContainer(std::unique_ptr<VNLAction> action) : action_(std::move(action)) {}

    const VNLAction* action() const { return action_.get(); }
    VNLAction* action() { return action_.get(); }
    void setAction(std::unique_ptr<VNLAction> action) { action_ = std::move(action); }

    // 0 when empty.
    std::int64_t actionType() const { return action_ ? action_->actionType() : 0; }
    std::optional<std::string_view> editorTabID() const;
    std::optional<std::string> actionDescriptor() const;

  private:
    std::unique_ptr<VNLAction> action_;
};

}  // namespace vnl::app
