/*
 * Keeps the handler under a mutex that notify holds during the call, so setHandler waits for it.
 */
#include "platform/power/ManualPowerSource.h"

namespace vnl::power {

void ManualPowerSource::setHandler(Handler handler) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
}

void ManualPowerSource::notify(PowerNotice notice) {
    std::lock_guard lock(mutex_);
    if (handler_) {
        handler_(notice);
    }
}

}  // namespace vnl::power
