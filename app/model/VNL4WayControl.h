/*
 * Declares the trackball control: the base control plus a lit colour and a brightness. Both are
 * read from and written to the keyset archive and copied between trackballs.
 */
#pragma once
// A trackball: four directions, with a lit colour and brightness.

#include "app/model/VNLControl.h"

namespace vnl::app {

class VNL4WayControl final : public VNLControl {
  public:
    VNL4WayControl(std::int64_t type, std::string name, const VNLControlPlace& place)
        : VNLControl(type, std::move(name), place) {}
    VNL4WayControl(const VNLArchiveReader& archive, const VNLControlPlace& place);

    bool copyFromWithoutEmulation(const VNLControl& other) override;
    std::int64_t actionModeToActionType(std::int64_t mode) const override;
    void writeTo(plist::Dict& dict) const override;

    std::int64_t onColor() const { return onColor_; }
    void setOnColor(std::int64_t color) { onColor_ = color; }
    std::int64_t brightness() const { return brightness_; }
    void setBrightness(std::int64_t brightness) { brightness_ = brightness; }

  private:
    std::int64_t onColor_ = 0;
    // A trackball built from a type and name starts at brightness 10 and colour 0. A read archive
    // overrides these only when its values are valid.
    std::int64_t brightness_ = 10;
};

}  // namespace vnl::app
