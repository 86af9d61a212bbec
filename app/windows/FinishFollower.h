#pragma once
// A window's pictures following the hardware finish: the finish of the model
// when the window is loaded, and again on every finish change. The window
// hands the finish on to its body picture and every view built into it.

#include "app/surface/kit/PictureWindow.h"
#include "app/windows/Follower.h"

namespace vnl::surface {

class FinishFollower : public Follower {
  public:
    FinishFollower(const FollowContext& context, PictureWindow& window);
};

}  // namespace vnl::surface
