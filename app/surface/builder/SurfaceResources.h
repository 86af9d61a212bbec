#pragma once
// Everything the surface's windows are made from, in one place for the
// application and the tools: the information dictionary, the layouts, the
// picture catalogue with every painter family and the class registry.

#include <QStringList>

#include "app/surface/builder/ClassRegistry.h"
#include "app/surface/builder/LayoutLibrary.h"
#include "app/surface/kit/ImageCatalog.h"
#include "platform/plist/Value.h"

namespace vnl::surface {

class SurfaceResources {
  public:
    // `layoutFolders` are searched before the built-in layouts.
    explicit SurfaceResources(plist::Dict info, const QStringList& layoutFolders = {});

    const plist::Dict& info() const { return info_; }
    const LayoutLibrary& layouts() const { return layouts_; }
    const ImageCatalog& images() const { return images_; }
    ClassRegistry& classes() { return classes_; }
    const ClassRegistry& classes() const { return classes_; }

  private:
    plist::Dict info_;
    LayoutLibrary layouts_;
    ImageCatalog images_;
    ClassRegistry classes_;
};

}  // namespace vnl::surface
