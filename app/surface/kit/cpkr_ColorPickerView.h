#pragma once
// The colour picker's swatch grid: the 64 palette colours as squares of 7 by 7
// with no gap, 16 to a row in palette order (index 0 at the top left), 112 by
// 28 in all. The picked index gets an outline.

#include <QWidget>
#include <optional>

namespace vnl::surface {

class cpkr_ColorPickerView : public QWidget {
  public:
    static constexpr int kSwatchSide = 7;
    static constexpr int kColumns = 16;
    static constexpr int kRows = 4;

    explicit cpkr_ColorPickerView(QWidget* parent = nullptr);

    // The square of palette index `index`.
    static QRect swatchRect(int index);
    void setMarkedIndex(std::optional<int> index);
    std::optional<int> markedIndex() const { return marked_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::optional<int> marked_;
};

}  // namespace vnl::surface
