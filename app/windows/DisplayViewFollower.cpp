/*
 * Connects one display view to the notifications. The view pulls its text through the source set
 * here at each paint, reading the model for the view's current group and index, so a redraw only
 * needs update(). Layer, keyset and user-name changes redraw only when the model says they reach
 * this address.
 */
#include "app/windows/DisplayViewFollower.h"

#include "app/model/VNLControl.h"
#include "app/shell/VNLNotifications.h"

namespace vnl::surface {

namespace note = shell::notification;

DisplayViewFollower::DisplayViewFollower(const FollowContext& context, DisplayView& view)
    : Follower(context), view_(view) {
    view_.setTextSource([this]() -> std::optional<QString> {
        // address() is read on each call, so when the view's group or index changes, the new
        // display is drawn without setting the source again.
        const auto text = model().displayViewText(address());
        return text ? std::optional(QString::fromStdString(*text)) : std::nullopt;
    });
    observe<note::VNLSelectedGroupChange, note::VNLSelectionChange, note::VNLRemoteSelectionChange>(
        [this](const auto&) { view_.followControlSelection(); });
    observe<note::VNLDisplaySelectionChange>([this](const note::VNLDisplaySelectionChange& info) {
        view_.followDisplaySelection(info.group, info.display);
    });
    observe<note::VNLRemoteDisplaySelectionChange>(
        [this](const note::VNLRemoteDisplaySelectionChange& info) {
            // Remote display selections are passed on only for controls the display view draws;
            // all others are ignored.
            if (SurfaceModel::displayViewDraws(info.controlObject)) {
                view_.followRemoteDisplaySelection(info.group, info.display);
            }
        });
    observe<note::VNLSelectedLayerChange, note::VNLSelectedKeysetChange>([this](const auto&) {
        if (model().displayViewFollowsFunction(address())) {
            view_.update();
        }
    });
    observe<note::VNLShowUserNameChange>([this](const note::VNLShowUserNameChange& info) {
        const app::VNLControl* changed = info.controlObject;
        if (changed && model().userNameReachesView(*changed, address())) {
            view_.update();
        }
    });
}

app::DataAddress DisplayViewFollower::address() const {
    return {view_.displayGroup(), view_.displayIndex()};
}

}  // namespace vnl::surface
