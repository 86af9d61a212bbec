#include "app/windows/LayerSelectorFollower.h"

#include "app/model/VNLControl.h"
#include "app/model/VNLLayer.h"
#include "app/shell/VNLNotifications.h"

namespace vnl::surface {

namespace note = shell::notification;
namespace key = shell::info;

LayerSelectorFollower::LayerSelectorFollower(const FollowContext& context,
                                             LayerSelectMatrix& selector)
    : Follower(context) {
    observe({note::VNLRemoteSelectionChange}, [&selector](const shell::UserInfo& info) {
        const app::VNLControl* control = info.control(key::VNLControlObject);
        if (control && control->layer()) {
            selector.followLayer(control->layer()->index());
        }
    });
    observe({note::VNLRemoteLayerChange}, [&selector](const shell::UserInfo& info) {
        if (const auto layer = info.integer(key::VNLLayerIndex)) {
            selector.followLayer(*layer);
        }
    });
}

}  // namespace vnl::surface
