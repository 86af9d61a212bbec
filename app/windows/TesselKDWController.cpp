/*
 * Routes the clicks of the KDW windows. A single-button change is split into control and group,
 * and the radio controller it came from decides where it goes: the button radio selects the
 * control, while the display radio and the display matrix select a display through the layout's
 * on-screen to data display mapping. No bank offset is added anywhere.
 */
#include "app/windows/TesselKDWController.h"

#include "app/surface/kit/ImageStateButton.h"
#include "app/surface/kit/RadioController.h"
#include "app/windows/TesselSurfaceController.h"

namespace vnl::surface {

TesselKDWController::TesselKDWController(TesselSurfaceController& master)
    : ExpanderController(master, false) {}

std::unique_ptr<TesselKDWController> TesselKDWController::create(TesselSurfaceController& master,
                                                                 std::string_view layoutName) {
    auto controller = std::make_unique<TesselKDWController>(master);
    return controller->loadWindow(layoutName) ? std::move(controller) : nullptr;
}

SurfaceView::Action TesselKDWController::actionNamed(std::string_view selector) {
    // Only this selector is handled here; any other is passed to the base expander controller.
    if (selector == "handleButtonDisplays:") {
        return [this](QObject& sender) {
            const auto* matrix = dynamic_cast<const CellMatrix*>(&sender);
            // Nothing happens when the sender is not a cell matrix or has no selected cell.
            if (const auto cell = matrix ? matrix->selectedTag() : std::nullopt) {
                selectDisplay(matrix->tag(), *cell);
            }
        };
    }
    return ExpanderController::actionNamed(selector);
}

void TesselKDWController::radioControllerChangedState(RadioController& controller,
                                                      std::int64_t value) {
    const std::int64_t control = value & ImageStateButton::kControlMask;
    const std::int64_t group = static_cast<std::int32_t>(value >> ImageStateButton::kControlBits);
    // The two radio controllers are told apart by comparing them with the window's outlets; a
    // controller that is neither is ignored.
    if (&controller == outlet<RadioController>("buttonRadioController")) {
        master().handleVNLControl(control, group);
    } else if (&controller == outlet<RadioController>("lcdRadioController")) {
        selectDisplay(group, control);
    }
}

void TesselKDWController::selectDisplay(std::int64_t group, std::int64_t display) {
    // An on-screen display the layout cannot map to a data display selects nothing.
    if (const auto address =
            master().constantServer().onscreenDisplayGroupToDataDisplayGroup(group, display)) {
        master().handleDisplay(address->index, address->group);
    }
}

}  // namespace vnl::surface
