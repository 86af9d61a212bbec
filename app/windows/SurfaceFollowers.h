#pragma once
// Makes the surface's widgets follow the application: every class of the
// view class table is made by the kit's factory and given the follower its
// class calls for (selection, colours, texts, banks), so any window loaded
// through the registry follows the controller's notifications.

#include "app/surface/builder/ClassRegistry.h"
#include "app/surface/kit/PictureWindow.h"
#include "app/windows/FollowContext.h"

namespace vnl::surface {

class SurfaceFollowers {
  public:
    // `context` must outlive every window loaded through `classes`.
    static void install(ClassRegistry& classes, const FollowContext& context);
    // The window follows the hardware finish from now on.
    static void followFinish(PictureWindow& window, const FollowContext& context);

  private:
    static void attach(const BuiltView& built, const ViewClass& viewClass,
                       const FollowContext& context);
};

}  // namespace vnl::surface
