/*
 * Draws an image-state button whose picture is chosen from a group's colour slot, with a rounded
 * outline while the button is on and the title on top.
 */
#include "app/surface/kit/GroupSelectorButton.h"

#include <QPainter>

#include "app/surface/kit/CentredPicture.h"
#include "app/surface/kit/ImageCatalog.h"

namespace vnl::surface {

namespace {

constexpr const char* kOnImageFormat = "group_selector_on_";
constexpr const char* kOffImage = "group_selector_off.png";
constexpr const char* kExtension = ".png";
constexpr QColor kPickedOutline(255, 255, 255);
constexpr qreal kOutlineWidth = 2;
constexpr qreal kOutlineRadius = 4;

}  // namespace

std::string GroupSelectorButton::imageNameForSlot(std::optional<std::int64_t> slot) {
    // No slot, a negative slot or one of 8 and above all give the off picture.
    if (!slot || *slot < 0 || *slot >= kColorSlots) {
        return kOffImage;
    }
    // Picture numbers are one-based: slot 0 gives "group_selector_on_1.png", and slot 7 gives
    // "group_selector_on_8.png".
    return kOnImageFormat + std::to_string(*slot + 1) + kExtension;
}

void GroupSelectorButton::showColorSlot(std::optional<std::int64_t> slot) {
    setImage(imageNameForSlot(slot));
}

void GroupSelectorButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    drawCentredPicture(painter, rect(), images().image(imageName()));
    if (state()) {
        painter.setPen(QPen(kPickedOutline, kOutlineWidth));
        painter.setBrush(Qt::NoBrush);
        // The 1-pixel inset keeps the 2-pixel pen, which is centred on the path, inside the
        // widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kOutlineRadius,
                                kOutlineRadius);
    }
    // The title is drawn last, over the picture and the outline.
    drawTitle(painter);
}

}  // namespace vnl::surface
