#include "app/windows/TesselSurfaceController.h"

namespace vnl::surface {

TesselSurfaceController::TesselSurfaceController(shell::ShellContext context, plist::Dict info,
                                                 const QStringList& layoutFolders)
    : TesselController(context), surface_(*this, std::move(info), layoutFolders) {}

TesselSurfaceController::~TesselSurfaceController() = default;

QPixmap TesselSurfaceController::imageNamed(const QString& name) const {
    return surface_.images().image(name.toStdString());
}

}  // namespace vnl::surface
