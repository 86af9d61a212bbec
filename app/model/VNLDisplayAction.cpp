/*
 * Base text for display functions: logs the missing override and returns nothing.
 */
#include "app/model/VNLDisplayAction.h"

#include "platform/log/Log.h"

namespace vnl::app {

std::optional<std::string> VNLDisplayAction::text() const {
    log::info("VNLDisplayAction must override - (NSString *)text");
    return std::nullopt;
}

}  // namespace vnl::app
