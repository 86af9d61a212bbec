#pragma once
// A matrix of displays (cell titles carry their texts) following the
// application: a selected control or display of another kind, or another
// display, unselects its cell; a remote edit of one of its displays, a layer
// or keyset change and a user-name change of a control a cell names refresh
// the texts; the 24-channel unit's name lines also refresh when its parameter
// or action bank changes. The matrix tag is the on-screen display group, the cell tags the
// on-screen displays.

#include "app/surface/kit/CellMatrix.h"
#include "app/windows/Follower.h"

namespace vnl::surface {

class DisplayMatrixFollower : public Follower {
  public:
    // `displayType`: the control type of the displays it shows.
    DisplayMatrixFollower(const FollowContext& context, CellMatrix& matrix,
                          std::int64_t displayType);

  private:
    std::optional<app::DataAddress> addressOf(const MatrixCell& cell) const;
    bool isOtherKind(const app::VNLControl* control) const;
    void followDisplaySelection(const shell::notification::VNLDisplaySelectionChange& info);
    void showRemoteEdit(const shell::notification::VNLRemoteDisplaySelectionChange& info);
    // A cell without a data address keeps its text.
    void showText(MatrixCell& cell);
    void showAllTexts();
    void showUserName(const shell::notification::VNLShowUserNameChange& info);

    CellMatrix& matrix_;
    std::int64_t displayType_;
};

}  // namespace vnl::surface
