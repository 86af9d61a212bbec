#pragma once
// A matrix of multi-colour LCD buttons: besides following the selection, each
// button shows the on and off colours of its control (lit in the on colour)
// in the bank of 24 shown, and follows colour edits, layer, keyset and bank
// changes. A colour without a picture leaves the button's picture as it is.

#include "app/windows/MatrixFollower.h"

namespace vnl::surface {

class LcdKeyMatrixFollower : public MatrixFollower {
  public:
    LcdKeyMatrixFollower(const FollowContext& context, CellMatrix& matrix);

    std::int64_t bank() const { return bank_; }

  private:
    // The cell an edit of (group, control) recolours, in the bank shown.
    MatrixCell* cellForEdit(std::int64_t group, std::int64_t control) const;
    // After a colour change of an LCD button (`on` or off colour).
    template <typename ColorChange>
    void showColor(const ColorChange& info, bool on);
    void showLayer();
    void setPicture(MatrixCell& cell, bool on, std::int64_t color);

    std::int64_t bank_ = 0;
};

}  // namespace vnl::surface
