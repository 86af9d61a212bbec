#pragma once
// An LCD-button display drawn as a single button: it shows its display's
// icon or text (on the 24-channel unit, in the bank shown), goes off when a
// control or another display is selected, and refreshes on remote edits,
// layer, keyset and emulation changes and when a control its name line
// names is renamed.

#include "app/surface/kit/ImageStateButton.h"
#include "app/windows/Follower.h"

namespace vnl::surface {

class ButtonDisplayRadioFollower : public Follower {
  public:
    // `inBanks`: the 24-channel unit's display, counted over all banks.
    ButtonDisplayRadioFollower(const FollowContext& context, ImageStateButton& button,
                               bool inBanks);

  private:
    // The data display shown now (with the bank's offset).
    std::optional<app::DataAddress> address() const;
    void show();
    void followDisplaySelection(const shell::notification::VNLDisplaySelectionChange& info);
    void followRemoteEdit(const shell::notification::VNLRemoteDisplaySelectionChange& info);
    void showEmulationLabel();
    void showUserName(const shell::notification::VNLShowUserNameChange& info);

    ImageStateButton& button_;
    bool inBanks_;
    std::int64_t bank_ = 0;
};

}  // namespace vnl::surface
