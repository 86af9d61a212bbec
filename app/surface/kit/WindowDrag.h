#pragma once
// Moving a frameless window by dragging its picture: the grab offset is taken
// at the press; each drag puts the window's origin at cursor − offset, never
// with its top edge above the primary screen's top (no screen: top 0). Left,
// right and bottom are never limited.

#include <QPoint>
#include <QRect>
#include <optional>

namespace vnl::surface {

class WindowDrag {
  public:
    static QPoint clampedOrigin(QPoint cursor, QPoint grabOffset,
                                std::optional<QRect> primaryScreen);

    void begin(QPoint pressGlobal, QPoint windowOrigin);
    bool active() const { return active_; }
    QPoint originFor(QPoint cursor, std::optional<QRect> primaryScreen) const;
    void end() { active_ = false; }

  private:
    QPoint grabOffset_;
    bool active_ = false;
};

}  // namespace vnl::surface
