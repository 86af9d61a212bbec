#pragma once
// Application icons from desktop entries: the entry's Icon key names a theme
// icon or an image file. Keysets keep their icon as PNG data.

#include <QIcon>
#include <cstdint>
#include <vector>

#include "platform/workspace/DesktopEntry.h"

namespace vnl::shell {

class VNLIconUtils {
  public:
    VNLIconUtils() = delete;

    // A null icon when the entry names none or it cannot be found.
    static QIcon iconForEntry(const workspace::DesktopEntry& entry);
    // PNG data of the icon at that size (its own size when either is 0);
    // empty when there is no icon or the PNG would exceed a keyset icon's cap.
    static std::vector<std::uint8_t> iconForEntry(const workspace::DesktopEntry& entry, int width,
                                                  int height);
};

}  // namespace vnl::shell
