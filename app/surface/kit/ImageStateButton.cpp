/*
 * Implements a checkable button drawn with an off picture and an on picture, each loaded from the
 * catalog with its legend ink worked out when it is set. The tag packs a group and a control. The
 * names recorded by `awakeFromLayout` are what `applyFinish` later switches between finishes.
 * Painting draws the picture for the current state, then the title.
 */
#include "app/surface/kit/ImageStateButton.h"

#include <QPainter>

#include "app/surface/kit/CentredPicture.h"
#include "app/surface/kit/FontCatalog.h"
#include "app/surface/kit/ImageCatalog.h"
#include "app/surface/kit/LegendInk.h"

namespace vnl::surface {

namespace {

constexpr int kTitlePixelSize = 11;

}  // namespace

ImageStateButton::ImageStateButton(const ImageCatalog& images, QWidget* parent)
    : QAbstractButton(parent), images_(images) {
    // The button is checkable, so a click toggles the state that `state()` reads.
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
    setFont(FontCatalog::font("Helvetica", kTitlePixelSize));
    // `clicked` comes after the toggle, so the action is sent once per click with the new state
    // already set.
    connect(this, &QAbstractButton::clicked, this, [this] { sendAction(*this); });
}

// With tag 0x305, the group is 3 and the control is 5.
bool ImageStateButton::matchesGroup(std::int64_t group, std::int64_t control) const {
    return group == groupID() && control == controlIndex();
}

void ImageStateButton::setImage(const std::string& name) {
    imageName_ = name;
    image_ = images_.image(name);
    // The ink is worked out once per picture, so painting does not inspect the pixmap.
    imageInk_ = LegendInk::over(image_);
    update();
}

void ImageStateButton::setAlternateImage(const std::string& name) {
    alternateImageName_ = name;
    alternateImage_ = images_.image(name);
    alternateImageInk_ = LegendInk::over(alternateImage_);
    update();
}

const std::string& ImageStateButton::shownImageName() const {
    return state() ? alternateImageName_ : imageName_;
}

// `applyFinish` always starts from these recorded names, so switching finish twice never stacks
// suffixes such as "x_Slt_Slt".
void ImageStateButton::awakeFromLayout() {
    loadedImageName_ = imageName_;
    loadedAlternateImageName_ = alternateImageName_;
}

void ImageStateButton::applyFinish(HardwareFinish finish) {
    if (!followsFinish_) {
        return;
    }
    // Unless both pictures of the finish exist, the current pictures stay; empty recorded names
    // also give no pair.
    if (const auto pair = images_.finishPair(loadedImageName_, loadedAlternateImageName_, finish)) {
        setImage(pair->first);
        setAlternateImage(pair->second);
    }
}

void ImageStateButton::setTitleColor(const QColor& color) {
    titleColor_ = color;
    update();
}

QColor ImageStateButton::titleColor() const {
    if (titleColor_) {
        return *titleColor_;
    }
    // The alternate ink is used only when the button is on and has an alternate picture, the same
    // choice `paintEvent` makes for the picture.
    return state() && !alternateImage_.isNull() ? alternateImageInk_ : imageInk_;
}

void ImageStateButton::followSelection(std::int64_t group, std::int64_t control) {
    if (matchesGroup(group, control)) {
        setState(true);
    } else if (state()) {
        setState(false);
    }
}

void ImageStateButton::drawTitle(QPainter& painter) const {
    if (text().isEmpty()) {
        return;
    }
    painter.setFont(font());
    painter.setPen(titleColor());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

void ImageStateButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    drawCentredPicture(painter, rect(),
                       state() && !alternateImage_.isNull() ? alternateImage_ : image_);
    drawTitle(painter);
}

}  // namespace vnl::surface
