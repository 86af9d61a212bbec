#pragma once
// A single button standing for one control: on while its control is the one
// selected (on screen or remotely), off when another is.

#include "app/surface/kit/ImageStateButton.h"
#include "app/windows/Follower.h"

namespace vnl::surface {

class RadioControlFollower : public Follower {
  public:
    RadioControlFollower(const FollowContext& context, ImageStateButton& button);
};

}  // namespace vnl::surface
