#pragma once
// The colours of the two hardware finishes, shared by every painter so that
// caps, bodies and picture buttons of one finish match.

#include <QColor>
#include <QLinearGradient>
#include <QRectF>

#include "app/surface/kit/HardwareFinish.h"

namespace vnl::surface {

struct FinishColors {
    QColor capTop;
    QColor capBottom;
    QColor capEdge;
    QColor legend;
    QColor bodyTop;
    QColor bodyBottom;
    QColor bodyEdge;
    QColor bezel;

    static const FinishColors& of(HardwareFinish finish);

    QLinearGradient capGradient(const QRectF& rect) const;
    QLinearGradient bodyGradient(const QRectF& rect) const;

    // The lamp colour of backlit parts, and how it looks unlit.
    static constexpr QColor kLamp{255, 178, 40};
    static QColor unlit(const QColor& lamp, HardwareFinish finish);
};

}  // namespace vnl::surface
