#pragma once
// A rotary encoder (also the trackball rings and the expansion units' knobs).

#include "app/model/VNLControl.h"

namespace vnl::app {

class VNLEncoderControl final : public VNLControl {
  public:
    VNLEncoderControl(std::int64_t type, std::string name, const VNLControlPlace& place)
        : VNLControl(type, std::move(name), place) {}
    VNLEncoderControl(const VNLArchiveReader& archive, const VNLControlPlace& place)
        : VNLControl(archive, place) {}

    // Without a user name: "   <-->" for a display-scroll emulation, "Tb Sens"
    // for the trackball-sensitivity function.
    std::string displayableName() const override;
    std::int64_t actionModeToActionType(std::int64_t mode) const override;
};

}  // namespace vnl::app
