/*
 * Lays out the swatch grid, a transparent cell matrix over it, a slider and a sample, and keeps
 * all four showing one palette index. Matrix clicks and slider moves both go through commonUpdate,
 * which sets the index, the screen colour and the 6-bit code. Each then moves the other control
 * and tells the delegate. updateColor makes the same moves without telling the delegate. The
 * palette is the shared immutable instance, held by reference.
 */
#include "app/surface/kit/cpkr_ColorPickerController.h"

#include <QSignalBlocker>
#include <QSlider>

#include "app/surface/kit/CellMatrix.h"
#include "app/surface/kit/QtOwnership.h"
#include "app/surface/kit/VNL_6BitColorUtilities.h"
#include "app/surface/kit/cpkr_ColorPickerView.h"
#include "app/surface/kit/cpkr_SwatchView.h"

namespace vnl::surface {

namespace {

constexpr int kColumns = cpkr_ColorPickerView::kColumns;
constexpr int kRows = cpkr_ColorPickerView::kRows;
constexpr int kGridWidth = kColumns * cpkr_ColorPickerView::kSwatchSide;
constexpr int kGridHeight = kRows * cpkr_ColorPickerView::kSwatchSide;
constexpr int kGap = 6;
constexpr int kSliderHeight = 20;
constexpr int kLastIndex = static_cast<int>(VNL_6BitColorUtilities::kColorCount) - 1;

}  // namespace

cpkr_ColorPickerController::cpkr_ColorPickerController(const ImageCatalog& images, QWidget* parent)
    : QWidget(parent), colorUtilities_(VNL_6BitColorUtilities::sharedUtilities()) {
    colorPickerView_ = adoptChild(this, std::make_unique<cpkr_ColorPickerView>());
    colorPickerView_->move(0, 0);
    matrix_ = adoptChild(this, std::make_unique<CellMatrix>(images, LayoutGrid{kRows, kColumns},
                                                            std::vector<std::int64_t>{}));
    // The matrix covers the 112 by 28 grid exactly, so each cell lies over one 7 by 7 swatch.
    matrix_->setGeometry(0, 0, kGridWidth, kGridHeight);
    for (std::size_t i = 0; i < matrix_->cellCount(); ++i) {
        // Transparent cells let the painted swatches show through the matrix.
        matrix_->cellAtIndex(i)->setTransparent(true);
    }
    matrix_->setAction([this](QObject&) { handleColorPickerMatrix(); });
    slider_ = adoptChild(this, std::make_unique<QSlider>(Qt::Horizontal));
    slider_->setRange(0, kLastIndex);
    slider_->setGeometry(0, kGridHeight + kGap, kGridWidth, kSliderHeight);
    connect(slider_, &QSlider::valueChanged, this, [this] { handleSlider(); });
    swatchView_ = adoptChild(this, std::make_unique<cpkr_SwatchView>());
    swatchView_->setGeometry(kGridWidth + kGap, 0, kSwatchSide, kSwatchSide);
    // The grid's 112, the gap's 6 and the sample's 24 give a width of 142; the grid's 28, the
    // gap's 6 and the slider's 20 give a height of 54.
    setFixedSize(kGridWidth + kGap + kSwatchSide, kGridHeight + kGap + kSliderHeight);
    awakeFromNib();
}

void cpkr_ColorPickerController::awakeFromNib() {
    slider_->setTracking(true);
    // color_ is still default-constructed here, an invalid colour, so the sample starts out empty.
    swatchView_->setColor(color_);
}

void cpkr_ColorPickerController::commonUpdate(std::int64_t index) {
    colorIndex_ = index;
    color_ = colorUtilities_.nsColorAtIndex(static_cast<std::uint64_t>(index));
    swatchView_->setColor(color_);
    colorPickerView_->setMarkedIndex(static_cast<int>(index));
    // Colour and code are both looked up at the same index with the same fallback, so they match
    // each other after this call.
    sixBitColor_ = colorUtilities_.sixBitColorAtIndex(static_cast<std::uint64_t>(index));
}

void cpkr_ColorPickerController::selectMatrixCell(std::int64_t index) {
    // Index 37 is row 37 / 16 = 2, column 37 % 16 = 5.
    matrix_->selectCell(
        matrix_->cellAt(static_cast<int>(index / kColumns), static_cast<int>(index % kColumns)));
}

void cpkr_ColorPickerController::setSliderQuietly(std::int64_t index) {
    // Blocking valueChanged keeps handleSlider from running again and telling the delegate a
    // second time.
    const QSignalBlocker quiet(slider_);
    slider_->setValue(static_cast<int>(index));
}

void cpkr_ColorPickerController::tellDelegate() {
    if (delegate_) {
        delegate_->colorPickerChangedColor(*this, sixBitColor_);
    }
}

void cpkr_ColorPickerController::handleColorPickerMatrix() {
    const MatrixCell* cell = matrix_->selectedCell();
    // With no selected cell there is no index to take, so the state is left as it was.
    if (!cell) {
        return;
    }
    const std::int64_t index = matrix_->rowOf(cell) * kColumns + matrix_->columnOf(cell);
    commonUpdate(index);
    setSliderQuietly(index);
    tellDelegate();
}

void cpkr_ColorPickerController::handleSlider() {
    const std::int64_t index = slider_->value();
    commonUpdate(index);
    selectMatrixCell(index);
    tellDelegate();
}

void cpkr_ColorPickerController::updateColor(std::uint8_t sixBitColor) {
    sixBitColor_ = sixBitColor;
    // Codes of 64 and above have no palette index, so the state is cleared: no index, an empty
    // sample, no mark and no selected cell.
    if (sixBitColor >= VNL_6BitColorUtilities::kColorCount) {
        colorIndex_ = kNoIndex;
        color_ = QColor();
        swatchView_->setColor(color_);
        colorPickerView_->setMarkedIndex(std::nullopt);
        matrix_->deselectCurrentCell();
        return;
    }
    const auto index = static_cast<std::int64_t>(colorUtilities_.indexFor6BitColor(sixBitColor));
    selectMatrixCell(index);
    setSliderQuietly(index);
    commonUpdate(index);
    // commonUpdate set the code from the palette table; the call ends holding the caller's code,
    // as the out-of-range branch does.
    sixBitColor_ = sixBitColor;
}

}  // namespace vnl::surface
