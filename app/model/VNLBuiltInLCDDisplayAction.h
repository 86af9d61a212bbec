#pragma once
// Display function of an LCD line: the name of the clip selected in Final Cut
// Pro X, as the background agent observes it.

#include "app/model/VNLBuiltInAction.h"

namespace vnl::app {

class VNLBuiltInLCDDisplayAction final : public VNLBuiltInAction {
  public:
    explicit VNLBuiltInLCDDisplayAction(VNLControl* control) : VNLBuiltInAction(control) {}
    VNLBuiltInLCDDisplayAction(VNLControl* control, const VNLBuiltInCommand& command)
        : VNLBuiltInAction(control, 0, false, command) {}
    VNLBuiltInLCDDisplayAction(const VNLArchiveReader& archive, VNLControl* control)
        : VNLBuiltInAction(archive, control) {}

    std::unique_ptr<VNLAction> clone() const override {
        return std::make_unique<VNLBuiltInLCDDisplayAction>(*this);
    }
    std::int64_t actionType() const override { return ActionType::BuiltInLCDDisplay; }
    // The sample shown while editing: "Selected Clip: ----" padded with blanks
    // to the width of the owning LCD line.
    std::optional<std::string> text() const override;
};

}  // namespace vnl::app
