#include "app/windows/PictureButtonFollower.h"

#include "app/shell/VNLNotifications.h"

namespace vnl::surface {

namespace note = shell::notification;
namespace key = shell::info;

PictureButtonFollower::PictureButtonFollower(const FollowContext& context, PictureButton& button,
                                             std::optional<std::int64_t> trackball)
    : Follower(context), button_(button) {
    observe({note::VNLSelectedGroupChange},
            [this](const shell::UserInfo&) { button_.followSelectedGroup(selectedGroup()); });
    observe({note::VNLRemoteSelectionChange}, [this](const shell::UserInfo&) {
        button_.followRemoteSelection(selectedGroup(), selectedControl());
    });
    observe({note::VNLDisplaySelectionChange},
            [this](const shell::UserInfo&) { button_.followDisplaySelection(); });
    if (trackball) {
        followRing(*trackball);
    }
}

void PictureButtonFollower::followRing(std::int64_t trackball) {
    observe({note::VNLDispColorChange}, [this](const shell::UserInfo& info) {
        const auto color = info.integer(key::VNLColor);
        if (color && info.integer(key::VNLGroupID) == button_.tag()) {
            button_.setColor(*color);
        }
    });
    observe({note::VNLSelectedLayerChange, note::VNLSelectedKeysetChange},
            [this, trackball](const shell::UserInfo&) {
                if (const auto color = model().ringColor(trackball)) {
                    button_.setColor(*color);
                }
            });
}

}  // namespace vnl::surface
