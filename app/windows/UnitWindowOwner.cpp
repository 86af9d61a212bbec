#include "app/windows/UnitWindowOwner.h"

#include <QEvent>
#include <QKeySequence>

#include "app/surface/kit/QtOwnership.h"
#include "app/windows/SurfaceFollowers.h"
#include "app/windows/TesselSurfaceController.h"
#include "platform/log/Log.h"

namespace vnl::surface {

UnitWindowOwner::UnitWindowOwner(TesselSurfaceController& master, std::string autosaveName)
    : master_(master), defaults_(master.defaults()), autosaveName_(std::move(autosaveName)) {}

UnitWindowOwner::~UnitWindowOwner() = default;

PictureWindow* UnitWindowOwner::pictureWindow() const {
    return dynamic_cast<PictureWindow*>(window_.get());
}

bool UnitWindowOwner::loadWindow(std::string_view layoutName) {
    window_ = master_.surface().loader().load(layoutName, *this);
    PictureWindow* picture = pictureWindow();
    if (!picture) {
        log::error("the window \"%.*s\" cannot be shown", static_cast<int>(layoutName.size()),
                   layoutName.data());
        window_.reset();
        return false;
    }
    SurfaceFollowers::followFinish(*picture, master_.surface().follow());
    auto close = std::make_unique<QAction>(tr("Close"));
    close->setShortcut(QKeySequence::Close);
    close_ = adoptChild(picture, std::move(close));
    connect(close_, &QAction::triggered, picture, &QWidget::close);
    picture->addAction(close_);
    master_.windowMenus().attach(*picture, {close_.data()});
    place_ = std::make_unique<shell::WindowFramePlace>(*picture, defaults_, autosaveName_);
    if (!place_->restore()) {
        // Placed when first shown: by then the window has its final size.
        picture->installEventFilter(this);
    }
    windowDidLoad();
    return true;
}

// The first time: beside the unit's main picture, clear of it and of the
// inspector, the summary and the other units' windows where the screen has
// room. Left to the window manager, a unit window shown at the start lands
// over that picture, placed before the picture was.
void UnitWindowOwner::placeBesideThePicture(QWidget& window) const {
    if (const QWidget* main = master_.mainWindow() ? master_.mainWindow()->window() : nullptr) {
        shell::WindowFramePlace::putBeside(window, *main, master_.windowsBesideThePicture());
    }
}

// Sent before the window is mapped: the place is the window manager's to
// keep from the start.
bool UnitWindowOwner::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched == window_.get()) {
        watched->removeEventFilter(this);
        placeBesideThePicture(*window_);
    }
    return false;
}

shell::NotificationCenter& UnitWindowOwner::notifications() const {
    return master_.notifications();
}

void UnitWindowOwner::connectOutlet(std::string_view name, QObject& object) {
    outlets_.insert_or_assign(std::string(name), QPointer<QObject>(&object));
}

}  // namespace vnl::surface
