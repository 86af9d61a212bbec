/*
 * Answers every pointerPosition with nothing and ignores all events; only the first query logs
 * that the compositor hides the pointer, along with the caller's loss.
 */
#include "platform/desktop/UnknownPointer.h"

#include "platform/log/Log.h"

namespace vnl::desktop {

UnknownPointer::UnknownPointer(std::string_view withoutPlace) : withoutPlace_(withoutPlace) {}

std::optional<events::Point> UnknownPointer::pointerPosition() {
    if (!said_) {
        said_ = true;
        log::info("desktop: a Wayland compositor tells no program where the pointer is; %s",
                  withoutPlace_.c_str());
    }
    return std::nullopt;
}

}  // namespace vnl::desktop
