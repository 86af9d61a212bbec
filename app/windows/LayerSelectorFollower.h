#pragma once
// The layer buttons following a layer chosen elsewhere: the layer of a
// remotely selected control, or a layer change outside the window.

#include "app/surface/kit/LayerSelectMatrix.h"
#include "app/windows/Follower.h"

namespace vnl::surface {

class LayerSelectorFollower : public Follower {
  public:
    LayerSelectorFollower(const FollowContext& context, LayerSelectMatrix& selector);
};

}  // namespace vnl::surface
