/*
 * Walks every descendant widget of the window and maps its top-left to window coordinates. It then
 * draws a small filled label onto the picture, unscaled, chosen by the widget's kit type. A matrix
 * gets each cell's tag near that cell's centre on translucent black, then its own tag on yellow at
 * its corner. Image-state buttons, picture buttons and display views each get one yellow label.
 * Other widgets get nothing.
 */
#include "app/surface/shot/TagOverlay.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "app/surface/kit/CellMatrix.h"
#include "app/surface/kit/DisplayView.h"
#include "app/surface/kit/FontCatalog.h"
#include "app/surface/kit/ImageStateButton.h"
#include "app/surface/kit/PictureButton.h"

namespace vnl::surface {

namespace {

constexpr int kPixelSize = 9;
constexpr int kPadding = 1;
constexpr QColor kViewTagFill(255, 220, 0, 230);
constexpr QColor kCellTagFill(0, 0, 0, 170);
constexpr QColor kViewTagInk(0, 0, 0);
constexpr QColor kCellTagInk(255, 255, 255);

// The box's top-left is `at`, and it is as wide as the text plus one pixel on each side. View tags
// are black on yellow, cell tags white on translucent black.
void label(QPainter& painter, QPoint at, const QString& text, bool viewTag) {
    const QFontMetrics metrics(painter.font());
    const QRect box(at, QSize(metrics.horizontalAdvance(text) + 2 * kPadding, metrics.height()));
    painter.fillRect(box, viewTag ? kViewTagFill : kCellTagFill);
    painter.setPen(viewTag ? kViewTagInk : kCellTagInk);
    painter.drawText(box, Qt::AlignCenter, text);
}

QString address(std::int64_t group, std::int64_t item) {
    return QStringLiteral("%1/%2").arg(group).arg(item);
}

}  // namespace

void TagOverlay::paint(QImage& picture, const QWidget& window) {
    QPainter painter(&picture);
    painter.setFont(FontCatalog::font("Helvetica-Bold", kPixelSize));
    for (const QWidget* child : window.findChildren<QWidget*>()) {
        const QPoint origin = child->mapTo(&window, QPoint(0, 0));
        if (const auto* matrix = dynamic_cast<const CellMatrix*>(child)) {
            for (std::size_t i = 0; i < matrix->cellCount(); ++i) {
                const MatrixCell* cell = matrix->cellAtIndex(i);
                // Each cell label's box starts at the cell's centre point, measured in the cell's
                // own coordinates and mapped to the window.
                label(painter, cell->mapTo(&window, QPoint(cell->width() / 2, cell->height() / 2)),
                      QString::number(cell->tag()), false);
            }
            // The matrix tag is drawn after its cells, so it covers any cell label it overlaps.
            label(painter, origin, QString::number(matrix->tag()), true);
        } else if (const auto* button = dynamic_cast<const ImageStateButton*>(child)) {
            // Tags above the control bits carry a group; small ones are plain tags.
            const bool packed = button->tag() > ImageStateButton::kControlMask;
            // A tag above kControlMask is shown as group/control from the button's own accessors;
            // a tag at or below it is shown as the plain number.
            label(painter, origin,
                  packed ? address(button->groupID(), button->controlIndex())
                         : QString::number(button->tag()),
                  true);
        } else if (const auto* pictureButton = dynamic_cast<const PictureButton*>(child)) {
            label(painter, origin, QString::number(pictureButton->tag()), true);
        } else if (const auto* display = dynamic_cast<const DisplayView*>(child)) {
            // Display views are labelled by their own group and index accessors, not by a tag.
            label(painter, origin, address(display->displayGroup(), display->displayIndex()), true);
        }
    }
}

}  // namespace vnl::surface
