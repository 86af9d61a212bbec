#pragma once
// The ink of a key's legend: dark or light, whichever stands out more (by the
// WCAG contrast ratio) from the middle of the key's picture, where the legend
// is printed. So a legend reads on a lit lamp and an unlit one, on either
// finish. Over no picture, or a clear middle, legends stay black.

#include <QColor>
#include <QPixmap>

namespace vnl::surface {

class LegendInk {
  public:
    static constexpr QColor kDark{0x14, 0x14, 0x14};
    static constexpr QColor kLight{0xF4, 0xF4, 0xF4};
    static constexpr QColor kWithoutPicture{0, 0, 0};

    static QColor over(const QPixmap& picture);
    static double contrast(const QColor& a, const QColor& b);
};

}  // namespace vnl::surface
