#pragma once
// A picture button following the selection: lit with the picture of a
// remotely selected part of its group, out when another group or a display is
// selected. A trackball ring also shows its trackball's on colour, from the
// model on every layer and keyset change and from colour edits of its group.

#include "app/surface/kit/PictureButton.h"
#include "app/windows/Follower.h"

namespace vnl::surface {

class PictureButtonFollower : public Follower {
  public:
    // `trackball`: the ring's trackball number, or none for other buttons.
    PictureButtonFollower(const FollowContext& context, PictureButton& button,
                          std::optional<std::int64_t> trackball);

  private:
    void followRing(std::int64_t trackball);

    PictureButton& button_;
};

}  // namespace vnl::surface
