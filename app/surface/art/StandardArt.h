#pragma once
// Puts every painter family of the surface into a catalogue: the generic
// pictures (caps, LCD keys and backgrounds, ROM icons, group selectors, small
// icons), the picture buttons of `info`, and the bodies of `layouts`.

#include <vector>

#include "app/surface/layout/WindowLayout.h"
#include "platform/plist/Value.h"

namespace vnl::surface {

class ImageCatalog;

void installStandardArt(ImageCatalog& catalog, const plist::Dict& info,
                        const std::vector<WindowLayout>& layouts);

}  // namespace vnl::surface
