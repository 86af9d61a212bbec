#pragma once
// The colour picker's sample of the current colour; empty while there is none.

#include <QColor>
#include <QWidget>

namespace vnl::surface {

class cpkr_SwatchView : public QWidget {
  public:
    explicit cpkr_SwatchView(QWidget* parent = nullptr);

    void setColor(QColor color);
    QColor color() const { return color_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor color_;
};

}  // namespace vnl::surface
