/*
 * Keeps the grab offset between the press and the later moves; originFor applies the static clamp
 * using that stored offset.
 */
#include "app/surface/kit/WindowDrag.h"

#include <algorithm>

namespace vnl::surface {

QPoint WindowDrag::clampedOrigin(QPoint cursor, QPoint grabOffset,
                                 std::optional<QRect> primaryScreen) {
    const QPoint origin = cursor - grabOffset;
    const int screenTop = primaryScreen ? primaryScreen->top() : 0;
    // A cursor at (500, 10) grabbed 40 below the window's top gives y = -30, which is raised to 0
    // on a screen whose top is 0; x stays 400.
    return {origin.x(), std::max(origin.y(), screenTop)};
}

void WindowDrag::begin(QPoint pressGlobal, QPoint windowOrigin) {
    grabOffset_ = pressGlobal - windowOrigin;
    active_ = true;
}

QPoint WindowDrag::originFor(QPoint cursor, std::optional<QRect> primaryScreen) const {
    return clampedOrigin(cursor, grabOffset_, primaryScreen);
}

}  // namespace vnl::surface
