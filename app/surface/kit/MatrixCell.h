#pragma once
// One cell of a cell matrix: a button with a tag, a picture for its off state
// and one for its on state (kept with their names), an optional title, and
// flags for transparent (draws nothing) and colour cells (fills its colour).
// The matrix decides the cell's state; a click only tells the matrix.
// A title without a colour of its own is drawn in the legend ink of the
// picture shown (LegendInk).

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QPixmap>
#include <cstdint>
#include <optional>
#include <string>

#include "app/surface/kit/LegendInk.h"

namespace vnl::surface {

class MatrixCell : public QAbstractButton {
  public:
    MatrixCell(std::int64_t tag, QWidget* parent = nullptr);

    std::int64_t tag() const { return tag_; }
    void setTag(std::int64_t tag) { tag_ = tag; }

    bool state() const { return isChecked(); }
    void setState(bool on) { setChecked(on); }

    void setImage(std::string name, QPixmap picture);
    void setAlternateImage(std::string name, QPixmap picture);
    const std::string& imageName() const { return imageName_; }
    const std::string& alternateImageName() const { return alternateImageName_; }
    // The name of the picture shown now.
    const std::string& shownImageName() const;

    void setTitle(const QString& title);
    QString title() const { return text(); }
    void setTitleFont(const QFont& font);
    void setTitleColor(const QColor& color);
    // The ink the title is drawn in now.
    QColor titleColor() const;

    void setTransparent(bool transparent);
    bool isTransparent() const { return transparent_; }

    // Colour cells: filled with this colour instead of a picture.
    void setFillColor(std::optional<QColor> color);
    std::optional<QColor> fillColor() const { return fillColor_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override {}

  private:
    std::int64_t tag_;
    std::string imageName_;
    std::string alternateImageName_;
    QPixmap image_;
    QPixmap alternateImage_;
    std::optional<QColor> titleColor_;
    QColor imageInk_ = LegendInk::kWithoutPicture;
    QColor alternateImageInk_ = LegendInk::kWithoutPicture;
    bool transparent_ = false;
    std::optional<QColor> fillColor_;
};

}  // namespace vnl::surface
