#pragma once
// Small icons: the connection state of the menu item ("tessel_connect_icon_on",
// "tessel_connect_icon_off") and the lock button ("lock_closed", "lock_open").

#include "app/surface/kit/ArtPainter.h"

namespace vnl::surface {

class SmallIconArt : public ArtPainter {
  public:
    bool covers(std::string_view base) const override;
    std::vector<std::string> names() const override;
    QSize size(std::string_view base) const override;
    void paint(QPainter& painter, std::string_view base, HardwareFinish finish) const override;
};

}  // namespace vnl::surface
