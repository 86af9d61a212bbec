/*
 * Picks legend ink by the WCAG contrast ratio. Each colour's sRGB channels are linearised and
 * weighted into a relative luminance. Contrast is the brighter luminance plus flare over the
 * darker plus flare. Each ink is scored against the picture's centre pixel.
 */
#include "app/surface/kit/LegendInk.h"

#include <QImage>
#include <algorithm>
#include <cmath>

namespace vnl::surface {

namespace {

// sRGB to linear light, and the weights of the three primaries, as the WCAG
// relative luminance defines them.
constexpr double kLinearKnee = 0.04045;
constexpr double kLinearSlope = 12.92;
constexpr double kGammaOffset = 0.055;
constexpr double kGamma = 2.4;
constexpr double kRedWeight = 0.2126;
constexpr double kGreenWeight = 0.7152;
constexpr double kBlueWeight = 0.0722;
constexpr double kFlare = 0.05;

double linear(double channel) {
    return channel <= kLinearKnee ? channel / kLinearSlope
                                  : std::pow((channel + kGammaOffset) / (1 + kGammaOffset), kGamma);
}

double luminance(const QColor& colour) {
    return kRedWeight * linear(colour.redF()) + kGreenWeight * linear(colour.greenF()) +
           kBlueWeight * linear(colour.blueF());
}

}  // namespace

double LegendInk::contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    // The ratio does not depend on argument order and lies in [1, 21]; for example, black against
    // white gives (1 + 0.05) / (0 + 0.05) = 21.
    return (std::max(la, lb) + kFlare) / (std::min(la, lb) + kFlare);
}

QColor LegendInk::over(const QPixmap& picture) {
    if (picture.isNull()) {
        return kWithoutPicture;
    }
    const QImage image = picture.toImage();
    // Only the centre pixel is sampled; for a 40x30 picture that is pixel (20, 15).
    const QColor under = image.pixelColor(image.width() / 2, image.height() / 2);
    if (under.alpha() == 0) {
        return kWithoutPicture;
    }
    // When the two contrasts are equal, the dark ink wins.
    return contrast(kDark, under) >= contrast(kLight, under) ? kDark : kLight;
}

}  // namespace vnl::surface
