/*
 * Resolves a desktop entry's Icon key to a QIcon, or to PNG bytes for keysets. The sized overload
 * gets the icon from the plain one, renders and encodes it, and keeps the data only if the keyset
 * accepts it.
 */
#include "app/shell/VNLIconUtils.h"

#include <QBuffer>
#include <QByteArray>
#include <QFileInfo>
#include <QPixmap>

#include "app/model/VNLKeyset.h"

namespace vnl::shell {

namespace {

// An icon without sizes of its own (a theme name) is drawn at this size.
constexpr int kDefaultIconSize = 32;

}  // namespace

QIcon VNLIconUtils::iconForEntry(const workspace::DesktopEntry& entry) {
    const QString name = QString::fromStdString(entry.iconName());
    if (name.isEmpty()) {
        return {};
    }
    // An absolute path is loaded only if the file exists; any other name is looked up in the icon
    // theme.
    if (QFileInfo(name).isAbsolute()) {
        return QFileInfo::exists(name) ? QIcon(name) : QIcon();
    }
    return QIcon::fromTheme(name);
}

std::vector<std::uint8_t> VNLIconUtils::iconForEntry(const workspace::DesktopEntry& entry,
                                                     int width, int height) {
    const QIcon icon = iconForEntry(entry);
    if (icon.isNull()) {
        return {};
    }
    QSize size(width, height);
    // With either side 0, the last size the icon lists is used, or 32 by 32 when it lists none.
    if (width == 0 || height == 0) {
        const QList<QSize> sizes = icon.availableSizes();
        size = sizes.isEmpty() ? QSize(kDefaultIconSize, kDefaultIconSize) : sizes.last();
    }
    const QPixmap pixmap = icon.pixmap(size);
    if (pixmap.isNull()) {
        return {};
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!pixmap.save(&buffer, "PNG")) {
        return {};
    }
    std::vector<std::uint8_t> png(bytes.begin(), bytes.end());
    // Data the keyset rejects yields an empty vector, the same as no icon.
    return app::VNLKeyset::isAcceptableIcon(png) ? png : std::vector<std::uint8_t>{};
}

}  // namespace vnl::shell
