#include "app/windows/MatrixFollower.h"

#include "app/shell/VNLNotifications.h"

namespace vnl::surface {

namespace note = shell::notification;

MatrixFollower::MatrixFollower(const FollowContext& context, CellMatrix& matrix)
    : Follower(context), matrix_(matrix) {
    observe({note::VNLSelectedGroupChange},
            [this](const shell::UserInfo&) { matrix_.followSelectedGroup(selectedGroup()); });
    observe({note::VNLRemoteSelectionChange}, [this](const shell::UserInfo& info) {
        matrix_.followRemoteSelection(selectedGroup(), selectedControl(),
                                      info.boolean(shell::info::VNLBOOL).value_or(false));
    });
    observe({note::VNLDisplaySelectionChange, note::VNLRemoteDisplaySelectionChange},
            [this](const shell::UserInfo&) { matrix_.followDisplaySelection(); });
}

}  // namespace vnl::surface
