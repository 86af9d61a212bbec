#pragma once
// A matrix of colour cells: each cell is filled with the colour its tag codes
// (a 6-bit colour by default; the four-way editor's cells hold ring colours).

#include <QColor>
#include <functional>

#include "app/surface/kit/CellMatrix.h"

namespace vnl::surface {

class ColorCellMatrix : public CellMatrix {
  public:
    using ColorOfTag = std::function<QColor(std::int64_t tag)>;

    ColorCellMatrix(const ImageCatalog& images, LayoutGrid grid,
                    const std::vector<std::int64_t>& tags, QWidget* parent = nullptr);

    void setColorOfTag(ColorOfTag colorOfTag);

    static QColor sixBitColorOfTag(std::int64_t tag);

  private:
    void fillCells();

    ColorOfTag colorOfTag_ = sixBitColorOfTag;
};

}  // namespace vnl::surface
