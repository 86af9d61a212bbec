/*
 * Declares the button kind of control, which adds only the latch setting to a control's archiving,
 * copying and mode mapping; the latch state itself lives in the base.
 */
#pragma once
// A button: it may latch.

#include "app/model/VNLControl.h"

namespace vnl::app {

class VNLButtonControl : public VNLControl {
  public:
    VNLButtonControl(std::int64_t type, std::string name, const VNLControlPlace& place)
        : VNLControl(type, std::move(name), place) {}
    VNLButtonControl(const VNLArchiveReader& archive, const VNLControlPlace& place);

    bool copyFromWithoutEmulation(const VNLControl& other) override;
    std::int64_t actionModeToActionType(std::int64_t mode) const override;
    void writeTo(plist::Dict& dict) const override;
};

}  // namespace vnl::app
