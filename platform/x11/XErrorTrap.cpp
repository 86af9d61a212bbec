#include "platform/x11/XErrorTrap.h"

#include <atomic>

namespace vnl::x11 {
namespace {

// Xlib calls the handler without context; traps nest per thread.
thread_local XErrorTrap* innermost = nullptr;
// The handler in place before the outermost trap, for errors of other
// displays (the handler is process-wide; they may come from another thread).
std::atomic<XErrorHandler> outside{nullptr};

}  // namespace

XErrorTrap::XErrorTrap(Display* display)
    : display_(display), previous_(XSetErrorHandler(&XErrorTrap::handle)), outer_(innermost) {
    if (outer_ == nullptr) {
        outside = previous_;
    }
    innermost = this;
}

XErrorTrap::~XErrorTrap() {
    sync();
    innermost = outer_;
    XSetErrorHandler(previous_);
}

int XErrorTrap::sync() {
    XSync(display_, False);
    return firstError_;
}

bool XErrorTrap::catches(Display* display) {
    for (XErrorTrap* trap = innermost; trap != nullptr; trap = trap->outer_) {
        if (trap->display_ == display) {
            return true;
        }
    }
    return false;
}

int XErrorTrap::handle(Display* display, XErrorEvent* error) {
    for (XErrorTrap* trap = innermost; trap != nullptr; trap = trap->outer_) {
        if (trap->display_ == display) {
            if (trap->firstError_ == 0) {
                trap->firstError_ = error->error_code;
            }
            return 0;
        }
    }
    XErrorHandler previous = outside;
    return previous != nullptr ? previous(display, error) : 0;
}

}  // namespace vnl::x11
