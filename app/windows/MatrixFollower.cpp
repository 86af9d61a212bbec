/*
 * Connects a control-group matrix to the group, remote and display selection notifications and
 * hands it the current selected group and control; the matrix itself decides which cell lights or
 * goes out.
 */
#include "app/windows/MatrixFollower.h"

#include "app/shell/VNLNotifications.h"

namespace vnl::surface {

namespace note = shell::notification;

MatrixFollower::MatrixFollower(const FollowContext& context, CellMatrix& matrix)
    : Follower(context), matrix_(matrix) {
    observe<note::VNLSelectedGroupChange>(
        [this](const auto&) { matrix_.followSelectedGroup(selectedGroup()); });
    observe<note::VNLRemoteSelectionChange>([this](const note::VNLRemoteSelectionChange& info) {
        matrix_.followRemoteSelection(selectedGroup(), selectedControl(), info.visibleEditorUpdate);
    });
    observe<note::VNLDisplaySelectionChange, note::VNLRemoteDisplaySelectionChange>(
        [this](const auto&) { matrix_.followDisplaySelection(); });
}

}  // namespace vnl::surface
