#pragma once
// A joystick, with its sensitivity. It takes the four-way actions.

#include "app/model/VNLControl.h"

namespace vnl::app {

class VNLJoystickControl final : public VNLControl {
  public:
    VNLJoystickControl(std::int64_t type, std::string name, const VNLControlPlace& place)
        : VNLControl(type, std::move(name), place) {}
    // A stored joystick without "VNLJoySens" has sensitivity 0.
    VNLJoystickControl(const VNLArchiveReader& archive, const VNLControlPlace& place);

    std::int64_t actionModeToActionType(std::int64_t mode) const override;
    void writeTo(plist::Dict& dict) const override;

    std::uint64_t joystickSensitivity() const { return joystickSensitivity_; }
    void setJoystickSensitivity(std::uint64_t sensitivity) { joystickSensitivity_ = sensitivity; }

  private:
    std::uint64_t joystickSensitivity_ = 2;
};

}  // namespace vnl::app
