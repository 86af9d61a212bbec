/*
 * Overrides the control column's row count: for a stand-alone KDW model, each listed channel group
 * shows kKDWChannels controls, and every other case uses the base controller's count.
 */
#include "app/shell/summary/TesselKeysetSummaryController.h"

#include <algorithm>

#include "app/model/TesselModelData.h"

namespace vnl::shell {

std::int64_t TesselKeysetSummaryController::numberOfRowsInColumn(std::size_t column,
                                                                 const SummaryPath& path) const {
    const auto* model = dynamic_cast<const app::TesselModelData*>(modelData());
    // rowIn gives 0 when the path has no group choice, and 0 is not a listed group.
    const std::int64_t group = path.rowIn(SummaryPath::kGroupColumn);
    if (column == SummaryPath::kControlColumn && model && model->standaloneKDW() &&
        std::ranges::find(kKDWChannelGroups, group) != kKDWChannelGroups.end()) {
        return kKDWChannels;
    }
    return KeysetSummaryController::numberOfRowsInColumn(column, path);
}

}  // namespace vnl::shell
