/*
 * Specializes the product controller with an `ApplicationSurface` built from the information
 * dictionary and the layout folders. Pictures are fetched from the surface's image catalogue by
 * name. Unit window controllers are made by layout name: the expander layout, or either KDW
 * layout, which keeps its name.
 */
#include "app/windows/TesselSurfaceController.h"

#include "app/windows/TesselExpanderController.h"
#include "app/windows/TesselKDWController.h"
#include "app/windows/TesselKyController.h"

namespace vnl::surface {

TesselSurfaceController::TesselSurfaceController(shell::ShellContext context, plist::Dict info,
                                                 const QStringList& layoutFolders)
    : TesselController(context), surface_(*this, std::move(info), layoutFolders) {}

TesselSurfaceController::~TesselSurfaceController() = default;

QPixmap TesselSurfaceController::imageNamed(const QString& name) const {
    return surface_.images().image(name.toStdString());
}

std::unique_ptr<shell::UnitWindowController> TesselSurfaceController::makeUnitWindowController(
    const std::string& nibName) {
    if (nibName == TesselExpanderController::kLayoutName) {
        return TesselExpanderController::create(*this);
    }
    if (nibName == TesselKDWController::kKDWLayoutName ||
        nibName == TesselKDWController::kKDW2LayoutName) {
        return TesselKDWController::create(*this, nibName);
    }
    // Any other layout name yields no controller.
    return nullptr;
}

std::unique_ptr<shell::TesselKyWindowController> TesselSurfaceController::makeTesselKyController() {
    return TesselKyController::create(*this);
}

}  // namespace vnl::surface
