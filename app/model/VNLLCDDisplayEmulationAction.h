#pragma once
// An LCD line showing an emulated host LCD line or pot values, with the
// encoder count and width of the display it belongs to.

#include "app/model/VNLActionTypes.h"
#include "app/model/VNLDisplayEmulationAction.h"

namespace vnl::app {

class VNLLCDDisplayEmulationAction final : public VNLDisplayEmulationAction {
  public:
    VNLLCDDisplayEmulationAction(VNLControl* control, std::int64_t source);
    // Keeps the archived first encoder, count and width.
    VNLLCDDisplayEmulationAction(const VNLArchiveReader& archive, VNLControl* control);

    std::unique_ptr<VNLAction> clone() const override {
        return std::make_unique<VNLLCDDisplayEmulationAction>(*this);
    }
    std::int64_t actionType() const override { return ActionType::LCDDisplayEmulation; }
    std::optional<std::string_view> editorTabID() const override { return EditorTab::Emulation; }
    void writeTo(plist::Dict& dict) const override;
    // Attaching takes the new display's emulated geometry.
    void setOwningControl(VNLControl* control) override;

  private:
    void getDisplayInfoFromControl();
};

}  // namespace vnl::app
