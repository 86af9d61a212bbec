/*
 * Declares the jog wheel control, whose only state beyond the base control is an integer
 * sensitivity.
 */
#pragma once
// The jog wheel, with its sensitivity.

#include "app/model/VNLControl.h"

namespace vnl::app {

class VNLJogControl final : public VNLControl {
  public:
    VNLJogControl(std::int64_t type, std::string name, const VNLControlPlace& place)
        : VNLControl(type, std::move(name), place) {}
    VNLJogControl(const VNLArchiveReader& archive, const VNLControlPlace& place);

    std::int64_t actionModeToActionType(std::int64_t mode) const override;
    void writeTo(plist::Dict& dict) const override;

    std::int64_t sensitivity() const { return sensitivity_; }
    void setSensitivity(std::int64_t sensitivity) { sensitivity_ = sensitivity; }

  private:
    // Used for a new wheel and for a stored one that lacks the sensitivity key.
    std::int64_t sensitivity_ = 64;
};

}  // namespace vnl::app
