#pragma once
// Everything the application's surface windows are made from and follow, put
// together once for the controller: the resources (pictures, layouts, picture
// buttons), the model as the widgets read it, the notifications they follow,
// and the loader that builds a window by its name with followers attached.

#include <memory>

#include "app/surface/builder/InterfaceLoader.h"
#include "app/surface/builder/SurfaceContext.h"
#include "app/surface/builder/SurfaceResources.h"
#include "app/windows/FollowContext.h"
#include "app/windows/SurfaceModel.h"

namespace vnl::shell {
class VNLController;
}

namespace vnl::surface {

class ApplicationSurface {
  public:
    // `controller` and its notification centre must outlive the surface.
    ApplicationSurface(shell::VNLController& controller, plist::Dict info,
                       const QStringList& layoutFolders = {});

    const SurfaceResources& resources() const { return resources_; }
    const ImageCatalog& images() const { return resources_.images(); }
    const SurfaceModel& model() const { return model_; }
    const FollowContext& follow() const { return follow_; }
    const InterfaceLoader& loader() const { return loader_; }

  private:
    SurfaceResources resources_;
    SurfaceModel model_;
    FollowContext follow_;
    SurfaceContext context_;
    InterfaceLoader loader_;
};

}  // namespace vnl::surface
