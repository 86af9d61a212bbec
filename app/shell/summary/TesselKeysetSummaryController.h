#pragma once
// The product's keyset summary: an expansion unit used stand-alone as a KDW
// has 8 channels, so its channel groups list 8 controls.

#include <array>

#include "app/shell/summary/KeysetSummaryController.h"

namespace vnl::shell {

class TesselKeysetSummaryController : public KeysetSummaryController {
  public:
    // Channels of a stand-alone KDW unit.
    static constexpr std::int64_t kKDWChannels = 8;
    // Mutes, Solos, Aux, Touch, Faders and the KDW LCD buttons.
    static constexpr std::array<std::int64_t, 6> kKDWChannelGroups = {16, 17, 18, 20, 21, 23};

    using KeysetSummaryController::KeysetSummaryController;

    std::int64_t numberOfRowsInColumn(std::size_t column, const SummaryPath& path) const override;
};

}  // namespace vnl::shell
