#pragma once
// A matrix of LCD-button displays: each cell shows its display's icon or
// text in the bank of 24 shown (bank 0 outside the 24-channel unit). A
// selected control of another kind, or another display in the bank shown,
// unselects its cell; remote edits, layer, keyset, bank and emulation changes
// and renamed controls its name lines name refresh the cells.

#include "app/surface/kit/CellMatrix.h"
#include "app/windows/Follower.h"

namespace vnl::surface {

class ButtonDisplayMatrixFollower : public Follower {
  public:
    ButtonDisplayMatrixFollower(const FollowContext& context, CellMatrix& matrix);

  private:
    // The data display a cell shows now (with the bank's offset).
    std::optional<app::DataAddress> addressOf(const MatrixCell& cell) const;
    void show(MatrixCell& cell);
    void showAll();
    void followDisplaySelection(const shell::notification::VNLDisplaySelectionChange& info);
    void followRemoteEdit(const shell::notification::VNLRemoteDisplaySelectionChange& info);
    void showEmulationLabels();
    void showUserName(const shell::notification::VNLShowUserNameChange& info);

    CellMatrix& matrix_;
    std::int64_t bank_ = 0;
};

}  // namespace vnl::surface
