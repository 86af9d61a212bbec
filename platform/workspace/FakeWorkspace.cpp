/*
 * Plays an activation for tests, calling the handler only when another application comes to front.
 */
#include "platform/workspace/FakeWorkspace.h"

namespace vnl::workspace {

void FakeWorkspace::bringToFront(AppIdentity application) {
    if (application.sameApplication(front_)) {
        return;
    }
    front_ = std::move(application);
    if (handler_) {
        handler_(front_);
    }
}

}  // namespace vnl::workspace
