#pragma once
// The kit's factory for each kind of widget: it makes the widget and applies
// what the layout says (frame, tag, pictures, titles, transparency, the
// selected cell), with accessible names for control cells.

#include "app/surface/builder/ClassRegistry.h"

namespace vnl::surface {

class KitFactories {
  public:
    static ClassRegistry::Factory factoryFor(KitWidget widget);
};

}  // namespace vnl::surface
