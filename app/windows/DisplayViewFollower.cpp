#include "app/windows/DisplayViewFollower.h"

#include "app/model/VNLControl.h"
#include "app/shell/VNLNotifications.h"

namespace vnl::surface {

namespace note = shell::notification;
namespace key = shell::info;

DisplayViewFollower::DisplayViewFollower(const FollowContext& context, DisplayView& view)
    : Follower(context), view_(view) {
    view_.setTextSource([this]() -> std::optional<QString> {
        const auto text = model().displayViewText(address());
        return text ? std::optional(QString::fromStdString(*text)) : std::nullopt;
    });
    observe(
        {note::VNLSelectedGroupChange, note::VNLSelectionChange, note::VNLRemoteSelectionChange},
        [this](const shell::UserInfo&) { view_.followControlSelection(); });
    observe({note::VNLDisplaySelectionChange}, [this](const shell::UserInfo& info) {
        const auto group = info.integer(key::VNLGroupID);
        const auto index = info.integer(key::VNLControlIndex);
        view_.followDisplaySelection(group.value_or(-1), index.value_or(-1));
    });
    observe({note::VNLRemoteDisplaySelectionChange}, [this](const shell::UserInfo& info) {
        if (SurfaceModel::displayViewDraws(info.control(key::VNLControlObject))) {
            view_.followRemoteDisplaySelection(info.integer(key::VNLGroupID).value_or(-1),
                                               info.integer(key::VNLControlIndex).value_or(-1));
        }
    });
    observe({note::VNLSelectedLayerChange, note::VNLSelectedKeysetChange},
            [this](const shell::UserInfo&) {
                if (model().displayViewFollowsFunction(address())) {
                    view_.update();
                }
            });
    observe({note::VNLShowUserNameChange}, [this](const shell::UserInfo& info) {
        const app::VNLControl* changed = info.control(key::VNLControlObject);
        if (changed && model().userNameReachesView(*changed, address())) {
            view_.update();
        }
    });
}

app::DataAddress DisplayViewFollower::address() const {
    return {view_.displayGroup(), view_.displayIndex()};
}

}  // namespace vnl::surface
