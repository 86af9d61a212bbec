#pragma once
// The built-in icons of the LCD buttons, "tessel_rom_icon_on_<n>" and
// "tessel_rom_icon_off_<n>" for icon 0-31, where <n> has a leading "0" below 10
// ("…_07", "…_12"): a pictogram on the lit or unlit LCD background. Icon
// numbers the unit does not have give no picture.

#include "app/surface/kit/ArtPainter.h"

namespace vnl::surface {

class RomIconArt : public ArtPainter {
  public:
    static constexpr long kIconCount = 32;

    // The picture name of an icon as the displays ask for it.
    static std::string imageName(bool on, long icon);

    bool covers(std::string_view base) const override;
    std::vector<std::string> names() const override;
    QSize size(std::string_view base) const override;
    void paint(QPainter& painter, std::string_view base, HardwareFinish finish) const override;
};

}  // namespace vnl::surface
