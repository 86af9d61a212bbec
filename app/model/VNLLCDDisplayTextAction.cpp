#include "app/model/VNLLCDDisplayTextAction.h"

#include "app/model/VNLControl.h"
#include "app/model/VNLLayoutService.h"
#include "app/model/VNLText.h"

namespace vnl::app {

void VNLLCDDisplayTextAction::setOwningControl(VNLControl* control) {
    VNLDisplayTextAction::setOwningControl(control);
    auto current = text();
    if (!control || !current)
        return;
    const auto width = layoutService().widthOfDisplay(control->controlIndex(), control->groupID());
    // A width of 0 means the layout knows no text on that display: keep the text.
    if (width > 0 && utf16Length(*current) > static_cast<std::size_t>(width)) {
        setText(cutToUtf16(*current, static_cast<std::size_t>(width)));
    }
}

}  // namespace vnl::app
