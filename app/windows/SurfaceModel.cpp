/*
 * Reads what the surface's widgets show from the current model, always through the selected
 * keyset's selected layer. Each lookup asks the model source afresh, walks keyset, layer and
 * control or display, and gives null or nothing as soon as one step is missing. Display texts are
 * filtered by the type of the display's function, with one type list for display views and another
 * for display matrices. LCD picture names are built from a colour's palette index.
 */
#include "app/windows/SurfaceModel.h"

#include <algorithm>
#include <array>

#include "app/model/TesselModelData.h"
#include "app/model/VNL4WayControl.h"
#include "app/model/VNLActionTypes.h"
#include "app/model/VNLControl.h"
#include "app/model/VNLDisplayControlNameAction.h"
#include "app/model/VNLKeyset.h"
#include "app/model/VNLLayer.h"
#include "app/model/VNLModelData.h"
#include "app/model/VNLMultiColorButtonControl.h"
#include "app/surface/kit/VNL_6BitColorUtilities.h"

namespace vnl::surface {

namespace {

namespace type = app::ActionType;

// What the display views draw, and the name lines whose names they follow.
constexpr std::array kViewTextTypes{type::LCDDisplayText, type::LCDDisplayEncoderName,
                                    type::LCDDisplayEmulation};
// Only these two name types count for display views, whereas matrices also follow the Ky unit's
// button names.
constexpr std::array kViewNameTypes{type::LCDDisplayEncoderName, type::LCDDisplayButtonName};
// The name lines display matrices follow.
constexpr std::array kMatrixNameTypes{type::LCDDisplayButtonName, type::LCDDisplayEncoderName,
                                      type::LanternTesselKyLCDDisplayButtonName};

// Keeps the low 8 bits of a colour before it is narrowed to a byte; for example, 0x1234 becomes
// 0x34.
constexpr std::int64_t kColorByteMask = 0xFF;

template <std::size_t N>
bool isOneOf(std::int64_t value, const std::array<std::int64_t, N>& values) {
    // A linear search is enough, since the lists hold two or three types.
    return std::find(values.begin(), values.end(), value) != values.end();
}

// The display's name line, when its function is one of `types`.
template <std::size_t N>
const app::VNLDisplayControlNameAction* nameLine(const app::VNLControl* display,
                                                 const std::array<std::int64_t, N>& types) {
    const app::VNLAction* function = display ? display->action() : nullptr;
    if (!function || !isOneOf(function->actionType(), types)) {
        return nullptr;
    }
    // The cast gives null when an action has a listed type but is not a name action.
    return dynamic_cast<const app::VNLDisplayControlNameAction*>(function);
}

}  // namespace

SurfaceModel::SurfaceModel(ModelSource model, const app::VNL_Constant_Server& layout)
    : model_(std::move(model)), layout_(layout) {}

// Only a Tessel product model has a hardware style; any other model, or none, is shown in the dark
// finish.
HardwareFinish SurfaceModel::finish() const {
    const auto* product = dynamic_cast<const app::TesselModelData*>(model());
    return finishForStyle(product ? product->hardwareStyle() : app::TesselModelData::kDarkFinish);
}

const app::VNLLayer* SurfaceModel::selectedLayer() const {
    const app::VNLModelData* data = model();
    const app::VNLKeyset* keyset = data ? data->selectedKeyset() : nullptr;
    // Null when there is no model or no selected keyset, and otherwise whatever the keyset gives
    // for the selected layer index.
    return keyset ? keyset->layerAtIndex(data->selectedLayerIndex()) : nullptr;
}

const app::VNLControl* SurfaceModel::control(app::DataAddress address) const {
    const app::VNLLayer* layer = selectedLayer();
    return layer ? layer->controlAt(address.group, address.index) : nullptr;
}

const app::VNLControl* SurfaceModel::display(app::DataAddress address) const {
    const app::VNLLayer* layer = selectedLayer();
    return layer ? layer->displayAt(address.group, address.index) : nullptr;
}

std::optional<std::string> SurfaceModel::displayViewText(app::DataAddress address) const {
    const app::VNLControl* shown = display(address);
    const app::VNLAction* function = shown ? shown->action() : nullptr;
    // A display without a function gives no text here, even though displayViewDraws counts such a
    // display as drawn.
    if (!function || !isOneOf(function->actionType(), kViewTextTypes)) {
        return std::nullopt;
    }
    return function->text();
}

bool SurfaceModel::displayViewFollowsFunction(app::DataAddress address) const {
    return displayViewDraws(display(address));
}

bool SurfaceModel::displayViewDraws(const app::VNLControl* display) {
    const app::VNLAction* function = display ? display->action() : nullptr;
    // A display with no function counts as drawn; a function of any type outside kViewTextTypes
    // does not.
    return !function || isOneOf(function->actionType(), kViewTextTypes);
}

bool SurfaceModel::userNameReachesView(const app::VNLControl& changed,
                                       app::DataAddress address) const {
    const app::VNLModelData* data = model();
    const app::VNLLayer* layer = selectedLayer();
    // A name change in another keyset or another layer than the one shown cannot reach the view,
    // so it is dropped before the display's name line is looked up.
    if (!data || !layer || changed.keyset() != data->selectedKeyset() || changed.layer() != layer) {
        return false;
    }
    const app::VNLDisplayControlNameAction* names = nameLine(display(address), kViewNameTypes);
    // The name line itself decides whether it names the changed control.
    return names && names->needsUpdateForThisControl(changed);
}

std::string SurfaceModel::displayMatrixText(app::DataAddress address) const {
    const app::VNLControl* shown = display(address);
    const app::VNLAction* function = shown ? shown->action() : nullptr;
    // Without a function, or without a text, the cell gets the empty string rather than nothing.
    return function ? function->text().value_or(std::string()) : std::string();
}

std::optional<std::string> SurfaceModel::userNameTextForMatrixCell(const app::VNLControl& changed,
                                                                   app::DataAddress address) const {
    const app::VNLModelData* data = model();
    // Unlike the view test, only the keyset is compared, so a name change in any layer of the
    // selected keyset can reach a matrix cell.
    if (!data || changed.keyset() != data->selectedKeyset()) {
        return std::nullopt;
    }
    const app::VNLDisplayControlNameAction* names = nameLine(display(address), kMatrixNameTypes);
    if (!names || !names->needsUpdateForThisControl(changed)) {
        return std::nullopt;
    }
    // A name line that names the control but has no text gives the empty string, which still tells
    // the caller to redraw.
    return names->text().value_or(std::string());
}

std::optional<std::int64_t> SurfaceModel::ringColor(std::int64_t trackball) const {
    const auto* ball = dynamic_cast<const app::VNL4WayControl*>(
        control({layout_.trackballDataGroupID(), trackball}));
    return ball ? std::optional(ball->onColor()) : std::nullopt;
}

std::optional<SurfaceModel::LcdColors> SurfaceModel::lcdColors(app::DataAddress address) const {
    // Only multi-colour button controls have LCD colours; any other control at the address gives
    // nothing.
    const auto* button = dynamic_cast<const app::VNLMultiColorButtonControl*>(control(address));
    return button ? std::optional(LcdColors{button->onColor(), button->offColor()}) : std::nullopt;
}

std::string SurfaceModel::lcdButtonPicture(bool on, std::int64_t color) {
    // The shared colour utilities turn the masked byte into a palette index, which names the
    // picture: on with index n gives "kdw_lcd_on_n.png".
    const auto index = VNL_6BitColorUtilities::sharedUtilities().indexFor6BitColor(
        static_cast<std::uint8_t>(color & kColorByteMask));
    return std::string(on ? "kdw_lcd_on_" : "kdw_lcd_off_") + std::to_string(index) + ".png";
}

}  // namespace vnl::surface
