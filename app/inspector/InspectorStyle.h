#pragma once
// The inspector's widget style: the application's own, with the boxes of
// check boxes and radio buttons edged in a grey that stands out from the dark
// panel and its pages (styles draw those edges a shade off the window colour,
// which on a near-black panel leaves an empty box unseen).

#include <QProxyStyle>

namespace vnl::inspector {

class InspectorStyle : public QProxyStyle {
  public:
    InspectorStyle();

    // Gives the style to `root` and every widget inside it now (a widget's
    // style does not pass to its children by itself).
    void applyTo(QWidget& root);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
};

}  // namespace vnl::inspector
