#pragma once
// The layer buttons: one cell per layer, tagged with the layer index. It
// follows layer changes made elsewhere (a remote selection on another layer, a
// remote layer change).

#include "app/surface/kit/CellMatrix.h"

namespace vnl::surface {

class LayerSelectMatrix : public CellMatrix {
  public:
    using CellMatrix::CellMatrix;

    // When another layer's cell is selected: it goes off, the layer's cell is
    // selected and lit.
    void followLayer(std::int64_t layer);
};

}  // namespace vnl::surface
