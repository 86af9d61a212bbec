#pragma once
// An LCD button of a model whose LCD buttons form clip banks. The layer's
// factories never make it; it exists, with its keys, for such a model.

#include "app/model/VNLMultiColorButtonControl.h"

namespace vnl::app {

class VNLLanternLCDButtonControl final : public VNLMultiColorButtonControl {
  public:
    VNLLanternLCDButtonControl(std::int64_t type, std::string name, const VNLControlPlace& place)
        : VNLMultiColorButtonControl(type, std::move(name), place) {}
    // A stored button without "VNLLNButtonGroup" is in group 0.
    VNLLanternLCDButtonControl(const VNLArchiveReader& archive, const VNLControlPlace& place);

    bool copyFromWithoutEmulation(const VNLControl& other) override;
    void writeTo(plist::Dict& dict) const override;

    std::int64_t buttonGroup() const { return buttonGroup_; }
    void setButtonGroup(std::int64_t group) { buttonGroup_ = group; }
    bool isSelected() const { return isSelected_; }
    void toggleIsSelected() { isSelected_ = !isSelected_; }

  private:
    std::int64_t buttonGroup_ = -1;
    bool isSelected_ = false;
};

}  // namespace vnl::app
