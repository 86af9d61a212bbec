/*
 * Ties a picture button to the selection notifications. When a trackball number is given,
 * followRing also ties it to colour edits and to layer and keyset changes, reading the ring colour
 * from the model.
 */
#include "app/windows/PictureButtonFollower.h"

#include "app/shell/VNLNotifications.h"

namespace vnl::surface {

namespace note = shell::notification;

PictureButtonFollower::PictureButtonFollower(const FollowContext& context, PictureButton& button,
                                             std::optional<std::int64_t> trackball)
    : Follower(context), button_(button) {
    observe<note::VNLSelectedGroupChange>(
        [this](const auto&) { button_.followSelectedGroup(selectedGroup()); });
    observe<note::VNLRemoteSelectionChange>(
        [this](const auto&) { button_.followRemoteSelection(selectedGroup(), selectedControl()); });
    observe<note::VNLDisplaySelectionChange>(
        [this](const auto&) { button_.followDisplaySelection(); });
    if (trackball) {
        followRing(*trackball);
    }
}

void PictureButtonFollower::followRing(std::int64_t trackball) {
    observe<note::VNLDispColorChange>([this](const note::VNLDispColorChange& info) {
        // A colour edit is applied when its group equals the button's tag, whatever control of
        // that group changed.
        if (info.group == button_.tag()) {
            button_.setColor(info.color);
        }
    });
    observe<note::VNLSelectedLayerChange, note::VNLSelectedKeysetChange>(
        [this, trackball](const auto&) {
            // ringColor gives nothing when the selected layer has no four-way control at this
            // trackball, and the ring then keeps its colour.
            if (const auto color = model().ringColor(trackball)) {
                button_.setColor(*color);
            }
        });
}

}  // namespace vnl::surface
