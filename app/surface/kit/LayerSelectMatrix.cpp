/*
 * Moves the lit cell to the given layer's tag, turning the old one off, and does nothing when that
 * tag is already selected.
 */
#include "app/surface/kit/LayerSelectMatrix.h"

namespace vnl::surface {

void LayerSelectMatrix::followLayer(std::int64_t layer) {
    if (selectedTag() == layer) {
        return;
    }
    if (MatrixCell* old = selectedCell()) {
        old->setState(false);
    }
    if (selectCellWithTag(layer)) {
        selectedCell()->setState(true);
    }
}

}  // namespace vnl::surface
