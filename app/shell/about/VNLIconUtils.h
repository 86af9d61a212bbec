#pragma once
// An application's icon from its desktop entry (the "Icon" key): an absolute
// file, or a name in the icon theme. A new keyset takes its application's icon
// from here.

#include <QPixmap>
#include <QSizeF>

namespace vnl::workspace {
class DesktopEntry;
}

namespace vnl::shell {

class VNLIconUtils {
  public:
    // One utility for the application; it keeps no state.
    static const VNLIconUtils& defaultIconUtils();

    // The icon at `size`, or at its own size when the width or the height is
    // 0; a null pixmap when the entry names no icon or the icon is missing.
    QPixmap iconForBundle(const workspace::DesktopEntry& entry, QSizeF size) const;
    QPixmap iconForBundle(const workspace::DesktopEntry& entry, float width, float height) const {
        return iconForBundle(entry, QSizeF(width, height));
    }
};

}  // namespace vnl::shell
