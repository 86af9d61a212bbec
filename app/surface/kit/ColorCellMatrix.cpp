/*
 * A cell matrix whose cells are filled with a colour that a replaceable function picks from each
 * cell's tag. The cells are filled on construction and again whenever the function is replaced.
 */
#include "app/surface/kit/ColorCellMatrix.h"

#include "app/surface/kit/VNL_6BitColorUtilities.h"

namespace vnl::surface {

namespace {

constexpr std::int64_t kLargestSixBitCode = 0x3F;

}  // namespace

ColorCellMatrix::ColorCellMatrix(const ImageCatalog& images, LayoutGrid grid,
                                 const std::vector<std::int64_t>& tags, QWidget* parent)
    : CellMatrix(images, grid, tags, {}, parent) {
    fillCells();
}

void ColorCellMatrix::setColorOfTag(ColorOfTag colorOfTag) {
    colorOfTag_ = std::move(colorOfTag);
    fillCells();
}

QColor ColorCellMatrix::sixBitColorOfTag(std::int64_t tag) {
    // Only tags 0 to 63 are six-bit codes; anything else, such as 64 or -1, gives transparent.
    if (tag < 0 || tag > kLargestSixBitCode) {
        return Qt::transparent;
    }
    return VNL_6BitColorUtilities::colorFromSixBitColor(static_cast<std::uint8_t>(tag));
}

void ColorCellMatrix::fillCells() {
    for (std::size_t i = 0; i < cellCount(); ++i) {
        MatrixCell* cell = cellAtIndex(i);
        // The function is called once for each cell, with that cell's own tag.
        cell->setFillColor(colorOfTag_(cell->tag()));
    }
}

}  // namespace vnl::surface
