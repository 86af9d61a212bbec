#pragma once
// Sets an Accessibility's deadline for one request and puts the earlier one
// back when the request ends.

#include <optional>

#include "platform/ax/Accessibility.h"

namespace vnl::ax {

class DeadlineScope {
  public:
    DeadlineScope(Accessibility& accessibility, Accessibility::TimePoint deadline)
        : accessibility_(accessibility), previous_(accessibility.deadline()) {
        accessibility_.setDeadline(deadline);
    }
    ~DeadlineScope() { accessibility_.setDeadline(previous_); }
    DeadlineScope(const DeadlineScope&) = delete;
    DeadlineScope& operator=(const DeadlineScope&) = delete;

  private:
    Accessibility& accessibility_;
    std::optional<Accessibility::TimePoint> previous_;
};

}  // namespace vnl::ax
