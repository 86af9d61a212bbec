#pragma once
// A multi-colour LCD button of an expansion unit drawn as a single button: it
// follows the selection like any single button (on the 24-channel unit, by
// its place in the bank whatever bank is shown), goes off for another group
// or a display, and shows its control's on and off colours, which follow
// colour edits, layer and keyset changes and, on the 24-channel unit, the
// bank shown. A colour without a picture leaves the picture as it is.

#include "app/surface/kit/ImageStateButton.h"
#include "app/windows/Follower.h"

namespace vnl::surface {

class LcdRadioButtonFollower : public Follower {
  public:
    // `inBanks`: the 24-channel unit's button, its controls counted over all banks.
    LcdRadioButtonFollower(const FollowContext& context, ImageStateButton& button, bool inBanks);

    std::int64_t bank() const { return bank_; }

  private:
    void followSelection(std::int64_t group, std::int64_t control);
    bool isEditOfButton(std::int64_t group, std::int64_t control) const;
    void showColor(std::int64_t group, std::int64_t control, bool on, std::int64_t color);
    void showLayer();
    void setPicture(bool on, std::int64_t color);

    ImageStateButton& button_;
    bool inBanks_;
    std::int64_t bank_ = 0;
};

}  // namespace vnl::surface
