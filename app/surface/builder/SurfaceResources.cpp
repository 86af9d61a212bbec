/*
 * Keeps the information dictionary, layout library and class registry together, then passes the
 * picture catalogue, the dictionary and every readable layout to installStandardArt.
 */
#include "app/surface/builder/SurfaceResources.h"

#include "app/surface/art/StandardArt.h"

namespace vnl::surface {

SurfaceResources::SurfaceResources(plist::Dict info, const QStringList& layoutFolders)
    : info_(std::move(info)), classes_(ClassRegistry::withKitClasses()) {
    for (const QString& folder : layoutFolders) {
        layouts_.addFolder(folder);
    }
    installStandardArt(images_, info_, layouts_.readAll());
}

}  // namespace vnl::surface
