#include "app/model/VNLAction.h"

#include "app/model/VNLArchiveKeys.h"
#include "app/model/VNLArchiveReader.h"
#include "app/model/VNLArchiveValues.h"
#include "platform/log/Log.h"

namespace vnl::app {

VNLAction::VNLAction(const VNLArchiveReader& archive, VNLControl* control)
    : owningControl_(control) {
    // The factory chose the class by this key; reading it marks it as known.
    archive.has(VNL_Key_ActionType);
}

std::optional<std::string_view> VNLAction::editorTabID() const {
    log::info("VNLAction subclasses MUST override editorTabID");
    return std::nullopt;
}

void VNLAction::writeTo(plist::Dict& dict) const {
    put(dict, VNL_Key_ActionType, plist::Value(actionType()));
}

}  // namespace vnl::app
