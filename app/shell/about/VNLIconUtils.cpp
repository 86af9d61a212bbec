/*
 * Turns the Icon value of a desktop entry into a pixmap. An absolute path is loaded directly, or
 * tried with each known extension in turn; any other value is looked up in the icon theme. The
 * result is scaled only when a size greater than zero is asked for in both dimensions.
 */
#include "app/shell/about/VNLIconUtils.h"

#include <QFileInfo>
#include <QIcon>
#include <array>

#include "platform/workspace/DesktopEntry.h"

namespace vnl::shell {

namespace {

// An icon file named without its extension is looked for with these.
constexpr std::array<const char*, 3> kIconExtensions = {".png", ".svg", ".xpm"};
// Size of a scalable theme icon asked for at its own size.
constexpr int kScalableIconSide = 128;

QPixmap loadIcon(const QString& icon) {
    if (QFileInfo(icon).isAbsolute()) {
        // Any suffix counts: "/x/app.v2" is loaded as it stands and never tried as
        // "/x/app.v2.png".
        if (!QFileInfo(icon).suffix().isEmpty()) {
            return QPixmap(icon);
        }
        // The first extension that exists wins, in the order png, svg, xpm.
        for (const char* extension : kIconExtensions) {
            if (QFileInfo::exists(icon + extension)) {
                return QPixmap(icon + extension);
            }
        }
        return {};
    }
    const QIcon themed = QIcon::fromTheme(icon);
    if (themed.isNull()) {
        return {};
    }
    const QList<QSize> sizes = themed.availableSizes();
    // A theme icon that lists no sizes is scalable, so it is drawn at 128 by 128; otherwise the
    // last size in its list is used.
    return themed.pixmap(sizes.isEmpty() ? QSize(kScalableIconSide, kScalableIconSide)
                                         : sizes.last());
}

}  // namespace

const VNLIconUtils& VNLIconUtils::defaultIconUtils() {
    static const VNLIconUtils utilities;
    return utilities;
}

QPixmap VNLIconUtils::iconForBundle(const workspace::DesktopEntry& entry, QSizeF size) const {
    if (entry.icon().empty()) {
        return {};
    }
    const QPixmap icon = loadIcon(QString::fromStdString(entry.icon()));
    if (icon.isNull() || size.width() == 0 || size.height() == 0) {
        return icon;
    }
    // The aspect ratio is not kept: a 64 by 32 icon asked for at 48 by 48 comes back stretched to
    // a square.
    return icon.scaled(size.toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace vnl::shell
