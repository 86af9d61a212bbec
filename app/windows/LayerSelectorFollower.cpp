/*
 * Moves the layer buttons to a layer chosen elsewhere: the layer of a remotely selected control,
 * or the layer of a remote layer change. Both handlers capture the selector by reference.
 */
#include "app/windows/LayerSelectorFollower.h"

#include "app/model/VNLControl.h"
#include "app/model/VNLLayer.h"
#include "app/shell/VNLNotifications.h"

namespace vnl::surface {

namespace note = shell::notification;

LayerSelectorFollower::LayerSelectorFollower(const FollowContext& context,
                                             LayerSelectMatrix& selector)
    : Follower(context) {
    observe<note::VNLRemoteSelectionChange>(
        [&selector](const note::VNLRemoteSelectionChange& info) {
            const app::VNLControl* control = info.controlObject;
            // A remote selection with no control, or of a control without a layer, leaves the
            // buttons as they are.
            if (control && control->layer()) {
                selector.followLayer(control->layer()->index());
            }
        });
    observe<note::VNLRemoteLayerChange>(
        [&selector](const note::VNLRemoteLayerChange& info) { selector.followLayer(info.layer); });
}

}  // namespace vnl::surface
