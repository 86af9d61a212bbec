#pragma once
// A picture-button outline as a QPainterPath: non-zero winding fill; angles that
// grow towards +y (clockwise on screen), so they are negated for Qt; an arc
// without a current point begins a new subpath at its start; the last subpath
// is closed. Arc sweeps are taken into [0, 360); a whole non-zero multiple of
// 360 is a full circle.

#include <QPainterPath>

#include "app/surface/layout/PictureButtonDescription.h"

namespace vnl::surface {

class OutlinePath {
  public:
    static QPainterPath fromOutline(const Outline& outline);
    // Counter-clockwise sweep in degrees from `from` to `to` in [0, 360), or
    // 360 when they differ by a whole turn.
    static double sweep(double from, double to);
};

}  // namespace vnl::surface
