#pragma once
// The group selectors of the 24-channel unit: "group_selector_on_1" to "_8" in
// the colours of the eight group slots, and "group_selector_off".

#include <QColor>

#include "app/surface/kit/ArtPainter.h"

namespace vnl::surface {

class GroupSelectorArt : public ArtPainter {
  public:
    static constexpr int kSlots = 8;

    // The colour of group slot 0-7 (any other slot: the off colour).
    static QColor slotColor(int slot);

    bool covers(std::string_view base) const override;
    std::vector<std::string> names() const override;
    QSize size(std::string_view base) const override;
    void paint(QPainter& painter, std::string_view base, HardwareFinish finish) const override;
};

}  // namespace vnl::surface
