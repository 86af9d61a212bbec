#pragma once
// The small pictograms of the control groups, 32 by 32, shown beside each
// group in the keyset summary (names from the layout service: "tsl_btn",
// "xport", "encoder", …), and the generic application icon of keysets without
// an icon of their own, for desktops without an icon theme.

#include <QPixmap>

#include "app/surface/kit/ArtPainter.h"

namespace vnl::surface {

class GroupIconArt : public ArtPainter {
  public:
    static constexpr std::string_view kGenericApplicationIcon = "generic_application_icon";
    static constexpr int kSide = 32;

    // The picture of a keyset without an icon of its own: the icon theme's
    // generic application icon where the desktop has one, else ours.
    static QPixmap genericApplicationIcon();

    bool covers(std::string_view base) const override;
    std::vector<std::string> names() const override;
    QSize size(std::string_view base) const override;
    void paint(QPainter& painter, std::string_view base, HardwareFinish finish) const override;
    // Drawn for the summary, not the unit windows.
    bool generic() const override { return false; }
};

}  // namespace vnl::surface
