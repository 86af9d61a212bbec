#pragma once
// Sets an Accessibility's deadline for one request and puts the earlier one
// back when the request ends. Without an Accessibility (nullptr) it does
// nothing.

#include <optional>

#include "platform/ax/Accessibility.h"

namespace vnl::ax {

class DeadlineScope {
  public:
    DeadlineScope(Accessibility* accessibility, Accessibility::TimePoint deadline)
        : accessibility_(accessibility) {
        if (accessibility_ != nullptr) {
            previous_ = accessibility_->deadline();
            accessibility_->setDeadline(deadline);
        }
    }
    DeadlineScope(Accessibility& accessibility, Accessibility::TimePoint deadline)
        : DeadlineScope(&accessibility, deadline) {}
    ~DeadlineScope() {
        if (accessibility_ != nullptr)
            accessibility_->setDeadline(previous_);
    }
    DeadlineScope(const DeadlineScope&) = delete;
    DeadlineScope& operator=(const DeadlineScope&) = delete;

  private:
    Accessibility* accessibility_;
    std::optional<Accessibility::TimePoint> previous_;
};

}  // namespace vnl::ax
