/*
 * Puts the surface together from the controller. The model data, constant server and notifications
 * come from the controller, and the pictures, layouts and classes from the resources. Followers
 * are then installed for the resource classes.
 */
#include "app/windows/ApplicationSurface.h"

#include "app/model/TesselLayoutTables.h"
#include "app/shell/VNLController.h"
#include "app/windows/SurfaceFollowers.h"

namespace vnl::surface {

namespace {

// Cells take the control's built-in name as their accessible name.
std::string controlName(app::DataAddress address) {
    return app::tessel::controlName(address.group, address.index);
}

}  // namespace

// Members initialise in declaration order and later ones read earlier ones: context_ uses
// resources_, follow_ uses model_, and loader_ uses context_ and resources_. Reordering the fields
// in the header breaks this.
ApplicationSurface::ApplicationSurface(shell::VNLController& controller, plist::Dict info,
                                       const QStringList& layoutFolders)
    : resources_(std::move(info), layoutFolders),
      model_([&controller] { return controller.modelData(); }, controller.constantServer()),
      follow_{controller.notifications(), controller, model_},
      context_{resources_.images(), controller.constantServer(), resources_.info(), controlName},
      loader_(context_, resources_.layouts(), resources_.classes()) {
    SurfaceFollowers::install(resources_.classes(), follow_);
}

}  // namespace vnl::surface
