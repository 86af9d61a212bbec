#pragma once
// A display line following the application: it shows the text of its
// display's function in the selected keyset and layer (read at each paint),
// is unselected by any control selection or by the selection of another
// display, and redraws when its function, the layer, the keyset or the user
// name of a control it names changes.

#include "app/surface/kit/DisplayView.h"
#include "app/windows/Follower.h"

namespace vnl::surface {

class DisplayViewFollower : public Follower {
  public:
    DisplayViewFollower(const FollowContext& context, DisplayView& view);

  private:
    app::DataAddress address() const;

    DisplayView& view_;
};

}  // namespace vnl::surface
