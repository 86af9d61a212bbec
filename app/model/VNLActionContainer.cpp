/*
 * Forwards the inspector's queries to the held action, and answers none when the container is
 * empty.
 */
#include "app/model/VNLActionContainer.h"

namespace vnl::app {

std::optional<std::string_view> VNLActionContainer::editorTabID() const {
    return action_ ? action_->editorTabID() : std::nullopt;
}

std::optional<std::string> VNLActionContainer::actionDescriptor() const {
    return action_ ? action_->actionDescriptor() : std::nullopt;
}

}  // namespace vnl::app
