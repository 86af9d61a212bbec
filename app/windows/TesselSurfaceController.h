#pragma once
// The product controller with its surface: pictures come from the surface's
// catalogue, and the expansion units' windows are made from their layouts.

#include <QStringList>
#include <memory>

#include "app/shell/TesselController.h"
#include "app/windows/ApplicationSurface.h"
#include "platform/plist/Value.h"

namespace vnl::surface {

class TesselSurfaceController : public shell::TesselController {
  public:
    // `info` is the application's information dictionary (picture-button
    // descriptions); `layoutFolders` are searched for layouts after the
    // built-in ones.
    TesselSurfaceController(shell::ShellContext context, plist::Dict info,
                            const QStringList& layoutFolders = {});
    ~TesselSurfaceController() override;

    const ApplicationSurface& surface() const { return surface_; }
    // Where the unit windows keep their places.
    prefs::Domain& defaults() const { return context().defaults; }
    // The picture of a keyset without an icon of its own.
    const QPixmap& genericIcon() const { return genericAppIcon; }

  protected:
    QPixmap imageNamed(const QString& name) const override;
    std::unique_ptr<shell::UnitWindowController> makeUnitWindowController(
        const std::string& nibName) override;
    std::unique_ptr<shell::TesselKyWindowController> makeTesselKyController() override;

  private:
    ApplicationSurface surface_;
};

}  // namespace vnl::surface
