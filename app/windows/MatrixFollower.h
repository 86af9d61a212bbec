#pragma once
// A control-group matrix following the selection made anywhere: its cell of
// a remotely selected control lights (again only when the editor must be
// refreshed, if it is lit already), another group or any display selection
// puts it out.

#include "app/surface/kit/CellMatrix.h"
#include "app/windows/Follower.h"

namespace vnl::surface {

class MatrixFollower : public Follower {
  public:
    MatrixFollower(const FollowContext& context, CellMatrix& matrix);

  protected:
    CellMatrix& matrix() const { return matrix_; }

  private:
    CellMatrix& matrix_;
};

}  // namespace vnl::surface
