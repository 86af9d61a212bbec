/*
 * A checkable button cell that paints a fill colour or a centred picture, then its title on top.
 * Setting each picture computes its legend ink once, so painting only chooses between stored inks.
 * The on picture shows only while the cell is on and that picture is not null. Clicks never toggle
 * the state, because nextCheckState is empty; only setState changes it.
 */
#include "app/surface/kit/MatrixCell.h"

#include <QPainter>

#include "app/surface/kit/CentredPicture.h"
#include "app/surface/kit/FontCatalog.h"
#include "app/surface/kit/LegendInk.h"

namespace vnl::surface {

namespace {

constexpr int kTitlePixelSize = 11;
constexpr int kSelectedFrameWidth = 2;

}  // namespace

MatrixCell::MatrixCell(std::int64_t tag, QWidget* parent) : QAbstractButton(parent), tag_(tag) {
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
    setFont(FontCatalog::font("Helvetica", kTitlePixelSize));
}

void MatrixCell::setImage(std::string name, QPixmap picture) {
    imageName_ = std::move(name);
    image_ = std::move(picture);
    // The ink is worked out here rather than in paintEvent, so painting never converts the picture
    // to an image.
    imageInk_ = LegendInk::over(image_);
    update();
}

void MatrixCell::setAlternateImage(std::string name, QPixmap picture) {
    alternateImageName_ = std::move(name);
    alternateImage_ = std::move(picture);
    alternateImageInk_ = LegendInk::over(alternateImage_);
    update();
}

const std::string& MatrixCell::shownImageName() const {
    // This returns the alternate name while on even when the alternate picture is null, in which
    // case painting shows the off picture.
    return state() ? alternateImageName_ : imageName_;
}

void MatrixCell::setTitle(const QString& title) {
    setText(title);
    update();
}

void MatrixCell::setTitleFont(const QFont& font) {
    setFont(font);
    update();
}

void MatrixCell::setTitleColor(const QColor& color) {
    titleColor_ = color;
    update();
}

QColor MatrixCell::titleColor() const {
    // An explicit title colour overrides every other rule.
    if (titleColor_) {
        return *titleColor_;
    }
    // Transparent and colour cells have no picture under the title, so they use the no-picture
    // ink, black.
    if (transparent_ || fillColor_) {
        return LegendInk::kWithoutPicture;
    }
    // This mirrors the picture choice in paintEvent, so the ink matches the picture actually
    // drawn.
    return state() && !alternateImage_.isNull() ? alternateImageInk_ : imageInk_;
}

void MatrixCell::setTransparent(bool transparent) {
    transparent_ = transparent;
    update();
}

void MatrixCell::setFillColor(std::optional<QColor> color) {
    fillColor_ = color;
    update();
}

void MatrixCell::paintEvent(QPaintEvent*) {
    // Transparent cells draw neither a picture nor a title.
    if (transparent_) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (fillColor_) {
        painter.fillRect(rect(), *fillColor_);
        if (state()) {
            painter.setPen(QPen(Qt::white, kSelectedFrameWidth));
            // The rectangle is inset by one pixel so that the two-pixel pen, centred on the edge,
            // stays inside the widget.
            painter.drawRect(rect().adjusted(1, 1, -1, -1));
        }
    } else {
        drawCentredPicture(painter, rect(),
                           state() && !alternateImage_.isNull() ? alternateImage_ : image_);
    }
    if (!text().isEmpty()) {
        painter.setFont(font());
        painter.setPen(titleColor());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
}

}  // namespace vnl::surface
