#pragma once
// Display function of the timecode display: the timeline timecode that the
// background agent observes in Final Cut Pro X.

#include "app/model/VNLBuiltInAction.h"

namespace vnl::app {

class VNLBuiltInTimecodeDisplayAction final : public VNLBuiltInAction {
  public:
    explicit VNLBuiltInTimecodeDisplayAction(VNLControl* control) : VNLBuiltInAction(control) {}
    VNLBuiltInTimecodeDisplayAction(VNLControl* control, const VNLBuiltInCommand& command)
        : VNLBuiltInAction(control, 0, false, command) {}
    VNLBuiltInTimecodeDisplayAction(const VNLArchiveReader& archive, VNLControl* control)
        : VNLBuiltInAction(archive, control) {}

    std::unique_ptr<VNLAction> clone() const override {
        return std::make_unique<VNLBuiltInTimecodeDisplayAction>(*this);
    }
    std::int64_t actionType() const override { return ActionType::BuiltInTimecodeDisplay; }
    // The editors' sample timecode.
    std::optional<std::string> text() const override { return "01:00:00:00"; }
};

}  // namespace vnl::app
