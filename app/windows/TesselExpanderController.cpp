/*
 * Loads the eight-channel expander's window and sends each single-button change to the application
 * controller as a control and a group.
 */
#include "app/windows/TesselExpanderController.h"

#include "app/surface/kit/ImageStateButton.h"
#include "app/windows/TesselSurfaceController.h"

namespace vnl::surface {

TesselExpanderController::TesselExpanderController(TesselSurfaceController& master)
    : ExpanderController(master, true) {}

std::unique_ptr<TesselExpanderController> TesselExpanderController::create(
    TesselSurfaceController& master) {
    auto controller = std::make_unique<TesselExpanderController>(master);
    // When the window does not load, the controller is dropped and null is returned.
    return controller->loadWindow(kLayoutName) ? std::move(controller) : nullptr;
}

void TesselExpanderController::radioControllerChangedState(RadioController&, std::int64_t value) {
    // The radio value packs the control into the bits below kControlBits and the group above them;
    // the group is narrowed to 32 bits before it is passed on.
    master().handleVNLControl(value & ImageStateButton::kControlMask,
                              static_cast<std::int32_t>(value >> ImageStateButton::kControlBits));
}

}  // namespace vnl::surface
