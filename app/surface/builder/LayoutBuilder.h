#pragma once
// Turns a window layout into its picture window, in the order an interface
// file is loaded: every view is made and set up; then outlets, actions and
// delegates are connected (buttons under a radio controller send their action
// to it); then each view's set-up runs in document order, then the window's
// (which tells its delegate, the owner, that it is awake), then the owner's.

#include <memory>

#include "app/surface/builder/ClassRegistry.h"
#include "app/surface/builder/InterfaceOwner.h"
#include "app/surface/builder/SurfaceContext.h"
#include "app/surface/kit/PictureWindow.h"
#include "app/surface/layout/WindowLayout.h"

namespace vnl::surface {

class LayoutBuilder {
  public:
    LayoutBuilder(const SurfaceContext& context, const ClassRegistry& classes);

    // Null (and logged with the file and view) when a class is unknown.
    std::unique_ptr<PictureWindow> build(const WindowLayout& layout, InterfaceOwner& owner) const;

  private:
    const SurfaceContext& context_;
    const ClassRegistry& classes_;
};

}  // namespace vnl::surface
