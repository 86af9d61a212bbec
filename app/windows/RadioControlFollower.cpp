/*
 * Forwards every local and remote selection to one single button, which itself decides whether the
 * selected group and control are its own.
 */
#include "app/windows/RadioControlFollower.h"

#include "app/shell/VNLNotifications.h"

namespace vnl::surface {

namespace note = shell::notification;

RadioControlFollower::RadioControlFollower(const FollowContext& context, ImageStateButton& button)
    : Follower(context) {
    observe<note::VNLRemoteSelectionChange, note::VNLSelectionChange>(
        [&button](const auto& info) { button.followSelection(info.group, info.control); });
}

}  // namespace vnl::surface
