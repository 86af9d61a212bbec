#include "app/windows/UnitWindowOwner.h"

#include <QEvent>
#include <QKeySequence>
#include <cstdio>

#include "app/surface/kit/QtOwnership.h"
#include "app/windows/SurfaceFollowers.h"
#include "app/windows/TesselSurfaceController.h"
#include "platform/log/Log.h"

namespace vnl::surface {

namespace {

// "<x> <y>", the window's top-left corner.
std::optional<QPoint> parsePlace(const std::string& text) {
    int x = 0;
    int y = 0;
    char end = 0;
    if (std::sscanf(text.c_str(), "%d %d%c", &x, &y, &end) != 2) {
        return std::nullopt;
    }
    return QPoint(x, y);
}

}  // namespace

UnitWindowOwner::UnitWindowOwner(TesselSurfaceController& master, std::string autosaveName)
    : master_(master), defaults_(master.defaults()), autosaveName_(std::move(autosaveName)) {}

UnitWindowOwner::~UnitWindowOwner() {
    if (window_) {
        window_->removeEventFilter(this);
        saveFrame();
    }
}

PictureWindow* UnitWindowOwner::pictureWindow() const {
    return dynamic_cast<PictureWindow*>(window_.get());
}

std::string UnitWindowOwner::frameKey(std::string_view autosaveName) {
    return "NSWindow Frame " + std::string(autosaveName);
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
    restoreFrame();
    picture->installEventFilter(this);
    windowDidLoad();
    return true;
}

shell::NotificationCenter& UnitWindowOwner::notifications() const {
    return master_.notifications();
}

void UnitWindowOwner::connectOutlet(std::string_view name, QObject& object) {
    outlets_.insert_or_assign(std::string(name), QPointer<QObject>(&object));
}

bool UnitWindowOwner::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_.get() && event->type() == QEvent::Hide) {
        saveFrame();
    }
    return false;
}

void UnitWindowOwner::restoreFrame() {
    const auto stored = defaults_.value(frameKey(autosaveName_));
    const std::string* text = stored ? stored->string() : nullptr;
    if (const auto place = text ? parsePlace(*text) : std::nullopt) {
        window_->move(*place);
    }
}

void UnitWindowOwner::saveFrame() const {
    const QPoint place = window_->pos();
    defaults_.setValue(frameKey(autosaveName_),
                       std::to_string(place.x()) + " " + std::to_string(place.y()));
}

}  // namespace vnl::surface
