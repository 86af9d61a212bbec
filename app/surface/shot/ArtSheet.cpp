/*
 * Renders every name the catalog's paintedNames returns into two side-by-side blocks of one fixed
 * grid, each under a header. The silver block is on the left and the dark block on the right.
 * render sizes the sheet from the name count. For each finish it maps every generic name to that
 * finish's widget name, then draws the picture in its cell above a label of the generic name. Both
 * blocks walk the names in the same order, so a name sits in the same cell of each block.
 */
#include "app/surface/shot/ArtSheet.h"

#include <QPainter>
#include <array>

#include "app/surface/kit/CentredPicture.h"
#include "app/surface/kit/FontCatalog.h"
#include "app/surface/kit/ImageCatalog.h"
#include "app/surface/kit/ImageName.h"

namespace vnl::surface {

namespace {

constexpr int kColumns = 12;
constexpr QSize kCell(76, 58);
constexpr int kLabelHeight = 12;
constexpr int kHeaderHeight = 20;
constexpr int kGap = 16;
constexpr int kLabelPixelSize = 8;
constexpr int kHeaderPixelSize = 12;
constexpr QColor kBackground(128, 128, 132);
constexpr QColor kInk(255, 255, 255);

// Centres the picture in the cell's upper part, inset 2 pixels on each side, and puts the label in
// the bottom strip kLabelHeight tall.
void drawEntry(QPainter& painter, const QImage& image, const QString& label, QPoint origin) {
    const QRectF room(origin.x() + 2, origin.y() + 2, kCell.width() - 4,
                      kCell.height() - kLabelHeight - 4);
    painter.drawImage(centredPictureRect(room, image.deviceIndependentSize()), image);
    // Names that do not fit keep their end, where the numbers are.
    const QString shown = painter.fontMetrics().elidedText(label, Qt::ElideLeft, kCell.width() - 2);
    painter.drawText(
        QRect(origin.x(), origin.y() + kCell.height() - kLabelHeight, kCell.width(), kLabelHeight),
        Qt::AlignCenter, shown);
}

}  // namespace

QImage ArtSheet::render(const ImageCatalog& catalog) {
    const std::vector<std::string> names = catalog.paintedNames(true);
    // Rows round up, so 25 names in 12 columns take 3 rows.
    const int rows = (static_cast<int>(names.size()) + kColumns - 1) / kColumns;
    const int blockWidth = kColumns * kCell.width();
    // The width is two blocks plus the gap, 2 × 912 + 16 = 1840 pixels; the height is the header
    // plus the rows.
    QImage sheet(2 * blockWidth + kGap, kHeaderHeight + rows * kCell.height(),
                 QImage::Format_ARGB32_Premultiplied);
    sheet.fill(kBackground);
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setPen(kInk);
    const std::array finishes = {HardwareFinish::Silver, HardwareFinish::Dark};
    for (std::size_t block = 0; block < finishes.size(); ++block) {
        // The dark block starts one block width plus the gap to the right, at x = 928.
        const int left = static_cast<int>(block) * (blockWidth + kGap);
        painter.setFont(FontCatalog::font("Helvetica-Bold", kHeaderPixelSize));
        painter.drawText(QRect(left, 0, blockWidth, kHeaderHeight), Qt::AlignCenter,
                         block == 0 ? QStringLiteral("silver") : QStringLiteral("dark (_Slt)"));
        painter.setFont(FontCatalog::font("Helvetica", kLabelPixelSize));
        for (std::size_t i = 0; i < names.size(); ++i) {
            const QPoint origin(left + static_cast<int>(i % kColumns) * kCell.width(),
                                kHeaderHeight + static_cast<int>(i / kColumns) * kCell.height());
            // The label keeps the generic name, while the picture is the one for this block's
            // finish.
            const std::string name = ImageName::widgetName(names[i], finishes[block]);
            drawEntry(painter, catalog.render(name, 1.0), QString::fromStdString(names[i]), origin);
        }
    }
    return sheet;
}

}  // namespace vnl::surface
