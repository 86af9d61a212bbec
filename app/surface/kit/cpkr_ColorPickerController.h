#pragma once
// The inspector's colour picker: the 64-colour swatch grid with a matrix of
// 16 by 4 transparent cells laid over it, a slider over the palette indexes
// 0-63 and a sample of the current colour. Grid and slider stay in step; every
// choice the user makes is handed to the delegate as a 6-bit colour code.
// A code shown from outside (updateColor) is not handed back.

#include <QWidget>
#include <cstdint>

#include "app/surface/kit/cpkr_ColorPickerController_Delegate.h"

class QSlider;

namespace vnl::surface {

class CellMatrix;
class ImageCatalog;
class VNL_6BitColorUtilities;
class cpkr_ColorPickerView;
class cpkr_SwatchView;

class cpkr_ColorPickerController : public QWidget {
  public:
    static constexpr int kSwatchSide = 24;
    // colorIndex while the shown code is not a palette colour.
    static constexpr std::int64_t kNoIndex = -1;

    explicit cpkr_ColorPickerController(const ImageCatalog& images, QWidget* parent = nullptr);

    void setDelegate(cpkr_ColorPickerController_Delegate* delegate) { delegate_ = delegate; }

    void handleColorPickerMatrix();
    void handleSlider();
    // Shows a stored code; a code outside the palette shows no colour.
    void updateColor(std::uint8_t sixBitColor);

    std::uint8_t sixBitColor() const { return sixBitColor_; }
    std::int64_t colorIndex() const { return colorIndex_; }
    QColor color() const { return color_; }

    cpkr_ColorPickerView* colorPickerView() const { return colorPickerView_; }
    CellMatrix* matrix() const { return matrix_; }
    cpkr_SwatchView* swatchView() const { return swatchView_; }
    QSlider* slider() const { return slider_; }

  private:
    void awakeFromNib();
    void commonUpdate(std::int64_t index);
    void selectMatrixCell(std::int64_t index);
    void setSliderQuietly(std::int64_t index);
    void tellDelegate();

    std::uint8_t sixBitColor_ = 0;
    cpkr_ColorPickerController_Delegate* delegate_ = nullptr;
    const VNL_6BitColorUtilities& colorUtilities_;
    QColor color_;
    std::int64_t colorIndex_ = 0;
    cpkr_ColorPickerView* colorPickerView_ = nullptr;  // widgets are owned as Qt children
    CellMatrix* matrix_ = nullptr;
    cpkr_SwatchView* swatchView_ = nullptr;
    QSlider* slider_ = nullptr;
};

}  // namespace vnl::surface
