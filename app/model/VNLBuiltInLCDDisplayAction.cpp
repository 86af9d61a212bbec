/*
 * Builds the editing sample for the selected-clip LCD line: with no owning display, or a line no
 * wider than the 19-character sample, the sample comes back unchanged; a wider line gets it padded
 * to its width.
 */
#include "app/model/VNLBuiltInLCDDisplayAction.h"

#include "app/model/VNLControl.h"
#include "app/model/VNLLayoutService.h"
#include "app/model/VNLText.h"

namespace vnl::app {

std::optional<std::string> VNLBuiltInLCDDisplayAction::text() const {
    const std::string sample = "Selected Clip: ----";
    const VNLControl* display = owningControl();
    if (!display)
        return sample;
    const VNL_Constant_Server& layout = layoutService();
    const auto width = layout.widthOfDisplay(display->controlIndex(), layout.lcdDisplayGroupID());
    if (width <= static_cast<std::int64_t>(sample.size()))
        return sample;
    return padOrCutToUtf16(sample, static_cast<std::size_t>(width));
}

}  // namespace vnl::app
