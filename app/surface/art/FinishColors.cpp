/*
 * Holds the two finish palettes as constants and derives gradients and unlit lens colours from
 * them; of returns the silver palette for HardwareFinish::Silver and the dark one for any other
 * value.
 */
#include "app/surface/art/FinishColors.h"

namespace vnl::surface {

namespace {

// Fields in declaration order: capTop, capBottom, capEdge, legend, bodyTop, bodyBottom, bodyEdge,
// bezel.
constexpr FinishColors kSilver{
    {234, 235, 238}, {186, 188, 194}, {112, 114, 120}, {58, 60, 66},
    {214, 216, 220}, {168, 170, 176}, {96, 98, 104},   {138, 140, 146},
};

constexpr FinishColors kDark{
    {84, 86, 92}, {42, 43, 48}, {16, 16, 18}, {206, 208, 214},
    {58, 60, 66}, {28, 29, 33}, {8, 8, 10},   {18, 18, 21},
};

// How much of the lamp colour shows through an unlit lens.
constexpr float kUnlitShare = 0.28f;

}  // namespace

const FinishColors& FinishColors::of(HardwareFinish finish) {
    return finish == HardwareFinish::Silver ? kSilver : kDark;
}

QLinearGradient FinishColors::capGradient(const QRectF& rect) const {
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, capTop);
    gradient.setColorAt(1, capBottom);
    return gradient;
}

QLinearGradient FinishColors::bodyGradient(const QRectF& rect) const {
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, bodyTop);
    gradient.setColorAt(1, bodyBottom);
    return gradient;
}

QColor FinishColors::unlit(const QColor& lamp, HardwareFinish finish) {
    const QColor base = of(finish).capBottom;
    // Each channel is 28% lamp and 72% the finish's capBottom: the amber red of 1.0 over silver's
    // 188/255 gives about 0.81.
    auto mix = [](float a, float b) { return a * kUnlitShare + b * (1 - kUnlitShare); };
    return QColor::fromRgbF(mix(lamp.redF(), base.redF()), mix(lamp.greenF(), base.greenF()),
                            mix(lamp.blueF(), base.blueF()));
}

}  // namespace vnl::surface
