/*
 * Paints the group-selector pills: slotOf turns "group_selector_on_1" to "_8" into slots 0 to 7,
 * and paint fills a pill with that slot's colour, or with the off colour for "group_selector_off",
 * edged in the finish's cap edge colour.
 */
#include "app/surface/art/GroupSelectorArt.h"

#include <QPainter>
#include <QPainterPath>
#include <array>

#include "app/surface/art/FinishColors.h"

namespace vnl::surface {

namespace {

constexpr std::string_view kOnPrefix = "group_selector_on_";
constexpr std::string_view kOff = "group_selector_off";
constexpr QSize kSize(30, 12);
constexpr qreal kMargin = 1;

constexpr std::array<QColor, GroupSelectorArt::kSlots> kSlotColors = {{
    {232, 48, 40},
    {250, 144, 30},
    {244, 220, 40},
    {60, 200, 80},
    {40, 200, 210},
    {50, 110, 240},
    {150, 80, 230},
    {230, 70, 190},
}};
constexpr QColor kOffColor(96, 96, 102);

// Slot of "group_selector_on_<slot + 1>", or -1.
int slotOf(std::string_view base) {
    // Exactly one character must follow the prefix, so "group_selector_on_10" is rejected; '1' to
    // '8' give 0 to 7, while '0' gives -1 and '9' gives 8, and both are refused.
    if (!base.starts_with(kOnPrefix) || base.size() != kOnPrefix.size() + 1) {
        return -1;
    }
    const int slot = base.back() - '1';
    return slot >= 0 && slot < GroupSelectorArt::kSlots ? slot : -1;
}

}  // namespace

QColor GroupSelectorArt::slotColor(int slot) {
    return slot >= 0 && slot < kSlots ? kSlotColors[static_cast<std::size_t>(slot)] : kOffColor;
}

bool GroupSelectorArt::covers(std::string_view base) const {
    return base == kOff || slotOf(base) >= 0;
}

std::vector<std::string> GroupSelectorArt::names() const {
    std::vector<std::string> names = {std::string(kOff)};
    for (int slot = 0; slot < kSlots; ++slot) {
        names.push_back(std::string(kOnPrefix) + std::to_string(slot + 1));
    }
    return names;
}

QSize GroupSelectorArt::size(std::string_view) const {
    return kSize;
}

void GroupSelectorArt::paint(QPainter& painter, std::string_view base,
                             HardwareFinish finish) const {
    // The 30 by 12 picture less a 1-pixel margin leaves a 28 by 10 pill with ends of radius 5.
    const QRectF box =
        QRectF(QPointF(0, 0), QSizeF(kSize)).adjusted(kMargin, kMargin, -kMargin, -kMargin);
    QPainterPath pill;
    pill.addRoundedRect(box, box.height() / 2, box.height() / 2);
    // slotOf yields -1 for "group_selector_off", which slotColor maps to the off colour.
    painter.fillPath(pill, slotColor(slotOf(base)));
    painter.setPen(QPen(FinishColors::of(finish).capEdge, 1));
    painter.drawPath(pill);
}

}  // namespace vnl::surface
