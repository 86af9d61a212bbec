/*
 * Applies the model's finish to the window once on construction and again on each hardware-style
 * change; the window is captured by reference.
 */
#include "app/windows/FinishFollower.h"

#include "app/shell/VNLNotifications.h"

namespace vnl::surface {

FinishFollower::FinishFollower(const FollowContext& context, PictureWindow& window)
    : Follower(context) {
    window.applyFinish(model().finish());
    observe<shell::notification::VNLHdwStyChg>(
        [this, &window](const auto&) { window.applyFinish(model().finish()); });
}

}  // namespace vnl::surface
