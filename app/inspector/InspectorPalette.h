#pragma once
// The inspector's colours: light text on the panel's near-black, for every
// role a widget inside may paint with (labels, check boxes, radio buttons,
// tabs, fields, lists, buttons), enabled and disabled. Every text role keeps a
// contrast of at least 4.5:1 against each background it is drawn on, so a
// locked (disabled) pane stays readable too. Set on the panel, it reaches every
// editor view and pane, and the panel's pop-ups through window propagation.

#include <QColor>
#include <QPalette>

namespace vnl::inspector {

class InspectorPalette {
  public:
    // The panel's own grey, 0.04 of full scale.
    static constexpr double kWindowLevel = 0.04;

    static constexpr QColor kText{0xEA, 0xEA, 0xEA};
    static constexpr QColor kDisabledText{0xAB, 0xAB, 0xAB};
    static constexpr QColor kField{0x1C, 0x1C, 0x1C};
    static constexpr QColor kAlternateField{0x24, 0x24, 0x24};
    static constexpr QColor kButton{0x2B, 0x2B, 0x2B};
    static constexpr QColor kHighlight{0x2D, 0x5F, 0xA8};
    static constexpr QColor kHighlightedText{0xFF, 0xFF, 0xFF};
    static constexpr QColor kLink{0x8A, 0xB8, 0xFF};
    // Edges of check and radio boxes, 3:1 or more against the panel and its
    // pages, enabled or not, so a locked pane still shows its boxes.
    static constexpr QColor kIndicatorEdge{0xAB, 0xAB, 0xAB};
    static constexpr QColor kDisabledIndicatorEdge{0x9A, 0x9A, 0x9A};

    static QColor window();
    static QPalette palette();
};

}  // namespace vnl::inspector
