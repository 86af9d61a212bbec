#include "app/windows/RadioControlFollower.h"

#include "app/shell/VNLNotifications.h"

namespace vnl::surface {

namespace note = shell::notification;
namespace key = shell::info;

RadioControlFollower::RadioControlFollower(const FollowContext& context, ImageStateButton& button)
    : Follower(context) {
    observe({note::VNLRemoteSelectionChange, note::VNLSelectionChange},
            [&button](const shell::UserInfo& info) {
                const auto group = info.integer(key::VNLGroupID);
                const auto control = info.integer(key::VNLControlIndex);
                if (group && control) {
                    button.followSelection(*group, *control);
                }
            });
}

}  // namespace vnl::surface
