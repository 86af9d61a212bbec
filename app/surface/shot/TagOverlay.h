#pragma once
// Writes the tags of a window's kit widgets over a picture of the window:
// matrix tags at their corner and cell tags on every cell, "group/control" on
// single buttons, the group on picture buttons and "group/index" on displays,
// so a person can check a layout's numbering at a glance.

class QImage;
class QWidget;

namespace vnl::surface {

class TagOverlay {
  public:
    static void paint(QImage& picture, const QWidget& window);
};

}  // namespace vnl::surface
