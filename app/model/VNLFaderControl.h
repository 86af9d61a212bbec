#pragma once
// A fader of an expansion unit. It takes the encoder's special and MIDI
// actions and has an emulation action of its own.

#include "app/model/VNLControl.h"

namespace vnl::app {

class VNLFaderControl final : public VNLControl {
  public:
    VNLFaderControl(std::int64_t type, std::string name, const VNLControlPlace& place)
        : VNLControl(type, std::move(name), place) {}
    VNLFaderControl(const VNLArchiveReader& archive, const VNLControlPlace& place)
        : VNLControl(archive, place) {}

    // Without a user name: "   <-->" for an emulated fader of group 1.
    std::string displayableName() const override;
    std::int64_t actionModeToActionType(std::int64_t mode) const override;
};

}  // namespace vnl::app
