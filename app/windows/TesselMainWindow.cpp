/*
 * Loads the main layout into a picture window that this object owns, and wires that window to the
 * product controller. Layout actions are looked up by selector name and become closures that read
 * the sender and pass its values to the controller. Named outlets are stored, and three of them
 * are also handed to the controller. Delegate calls are forwarded unchanged. `load` must run
 * before anything else: it installs the activation filter and builds the hidden menu bar before it
 * gives the window to the controller. The destructor clears the controller's window pointer, so
 * the controller is not left pointing at a window this object owns.
 */
#include "app/windows/TesselMainWindow.h"

#include <QEvent>
#include <QLabel>

#include "app/shell/MainMenu.h"
#include "app/shell/TesselController.h"
#include "app/surface/kit/CellMatrix.h"
#include "app/surface/kit/ImageStateButton.h"
#include "app/surface/kit/PictureButton.h"
#include "app/surface/kit/QtOwnership.h"
#include "app/windows/SurfaceFollowers.h"
#include "platform/log/Log.h"

namespace vnl::surface {

namespace {

// The selected cell of the matrix that sent an action, with the matrix's tag.
template <class Handler>
SurfaceView::Action withSelectedCell(Handler handler) {
    // Senders that are not a `CellMatrix`, or matrices with no selected cell, are ignored
    // silently.
    return [handler](QObject& sender) {
        const auto* matrix = dynamic_cast<CellMatrix*>(&sender);
        // `matrix` is checked before `selectedTag`, so the dereference on the next line only
        // happens for a real matrix with a selection.
        if (const auto cell = matrix ? matrix->selectedTag() : std::nullopt) {
            handler(matrix->tag(), *cell);
        }
    };
}

}  // namespace

TesselMainWindow::TesselMainWindow(shell::TesselController& controller,
                                   const ApplicationSurface& surface)
    : controller_(controller), surface_(surface) {}

TesselMainWindow::~TesselMainWindow() {
    controller_.setMainWindow(nullptr);
}

PictureWindow* TesselMainWindow::window() const {
    // Null before `load`, after a failed load, or when the layout's root is some other kind of
    // widget.
    return dynamic_cast<PictureWindow*>(window_.get());
}

bool TesselMainWindow::load() {
    window_ = surface_.loader().load(kLayoutName, *this);
    PictureWindow* picture = window();
    if (!picture) {
        log::error("the main window \"%s\" cannot be shown", kLayoutName.data());
        return false;
    }
    picture->installEventFilter(this);
    // The menus first: the inspector, placed with the main window, holds
    // them in its bar, and its stored place is judged with their titles.
    addMenus(*picture);
    controller_.setMainWindow(picture);
    SurfaceFollowers::followFinish(*picture, surface_.follow());
    return true;
}

SurfaceView::Action TesselMainWindow::actionNamed(std::string_view selector) {
    shell::TesselController& c = controller_;
    if (selector == "handleVNLControl:") {
        // Argument order differs between handlers: with a matrix tagged 2 and its cell 5 selected,
        // this calls `handleVNLControl(5, 2)`, while the display action below passes `(2, 5)`.
        return withSelectedCell(
            [&c](std::int64_t group, std::int64_t control) { c.handleVNLControl(control, group); });
    }
    if (selector == "handleVNLLayerSelector:") {
        return withSelectedCell(
            [&c](std::int64_t, std::int64_t layer) { c.handleVNLLayerSelector(layer); });
    }
    if (selector == "handleVNLDisplay:") {
        return withSelectedCell(
            [&c](std::int64_t group, std::int64_t display) { c.handleVNLDisplay(group, display); });
    }
    if (selector == "handleMultiStateVNLButton:") {
        return [&c](QObject& sender) {
            if (const auto* button = dynamic_cast<PictureButton*>(&sender)) {
                c.handleMultiStateVNLButton(button->tag(), button->value());
            }
        };
    }
    if (selector == "handleLockUnlockButton:") {
        return [&c](QObject& sender) {
            if (const auto* button = dynamic_cast<ImageStateButton*>(&sender)) {
                c.handleLockUnlockButton(button->state());
            }
        };
    }
    // Unknown selectors get an empty action.
    return {};
}

void TesselMainWindow::connectOutlet(std::string_view name, QObject& object) {
    // A repeated name replaces the earlier view, and the `QPointer` reads null once that view is
    // destroyed.
    outlets_.insert_or_assign(std::string(name), QPointer<QObject>(&object));
    if (name == "keysetNameField") {
        // The `dynamic_cast` hands the controller null when the outlet is of another kind.
        controller_.setKeysetNameField(dynamic_cast<QLabel*>(&object));
    } else if (name == "keysetIcon") {
        controller_.setKeysetIcon(dynamic_cast<QLabel*>(&object));
    } else if (name == "lockButton") {
        controller_.setLockButton(dynamic_cast<QAbstractButton*>(&object));
    }
}

void TesselMainWindow::radioControllerChangedState(RadioController&, std::int64_t value) {
    controller_.radioControllerChangedState(value);
}

void TesselMainWindow::handleDisplay(std::int64_t displayIndex, std::int64_t displayGroup) {
    controller_.handleDisplay(displayIndex, displayGroup);
}

void TesselMainWindow::windowIsAwake() {
    controller_.windowIsAwake();
}

void TesselMainWindow::awakeFromLayout() {
    controller_.awakeFromNib();
}

void TesselMainWindow::addMenus(PictureWindow& window) {
    auto bar = std::make_unique<QMenuBar>();
    // Kept hidden, the bar still carries the menus and their shortcuts.
    bar->hide();
    // Parented to the window, so the window deletes the bar, and `menuBar_` then reads null.
    menuBar_ = adoptChild(&window, std::move(bar));
    shell::MainMenu::build(*menuBar_, controller_);
    controller_.windowMenus().attach(window);
}

bool TesselMainWindow::eventFilter(QObject* watched, QEvent* event) {
    // Only the main window's events matter, and every event passes on unchanged.
    if (watched != window_.get()) {
        return false;
    }
    // `ActivationChange` arrives on both gaining and losing focus, and the `isActiveWindow` check
    // keeps only gaining.
    if (event->type() == QEvent::ActivationChange && window_->isActiveWindow()) {
        controller_.windowDidBecomeKey(window_.get());
    }
    return false;
}

}  // namespace vnl::surface
