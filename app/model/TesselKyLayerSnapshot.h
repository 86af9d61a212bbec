#pragma once
// What the 24-channel unit's group commands change in one layer, taken
// before a command so that its undo can put it back: the button groups with
// every LCD button's membership and latch and, for buttons copied over
// whole, the rest of those buttons and of their displays. Plain values: a
// snapshot holds nothing of the model and outlives any change to it.

#include <cstdint>
#include <set>
#include <vector>

#include "app/model/TesselLayer.h"
#include "platform/plist/Value.h"

namespace vnl::app {

class TesselKyLayerSnapshot {
  public:
    // The layer as it is; `wholeButtons` are LCD buttons (indexes in data
    // group 24) whose content is taken too.
    static TesselKyLayerSnapshot of(const TesselLayer& layer,
                                    std::set<std::int64_t> wholeButtons = {});

    // Puts the layer back as it was when the snapshot was taken.
    void restoreTo(TesselLayer& layer) const;

    const std::set<std::int64_t>& wholeButtons() const { return wholeButtons_; }
    // The whole buttons' control and display dictionaries under their index
    // as decimal text, as the driver takes copied buttons.
    const plist::Dict& buttons() const { return buttons_; }
    const plist::Dict& displays() const { return displays_; }

    bool operator==(const TesselKyLayerSnapshot&) const = default;

  private:
    struct Membership {
        std::int64_t group = 0;
        bool latched = false;
        bool operator==(const Membership&) const = default;
    };

    TesselKyButtonGroups::Records records_;
    // One per LCD button, in index order.
    std::vector<Membership> memberships_;
    std::set<std::int64_t> wholeButtons_;
    plist::Dict buttons_;
    plist::Dict displays_;
};

}  // namespace vnl::app
