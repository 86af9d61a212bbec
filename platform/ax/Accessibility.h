#pragma once
// Accessibility of other applications: their windows and, below them, their
// elements (Element.h).
//
// One thread: make, use and destroy an Accessibility and every element it
// hands out on the same thread.
//
// Calls into another application can hang while it is busy. Every call
// made while a deadline is set gives up at that deadline and reports
// failure; later calls fail at once until the deadline is cleared or moved
// (DeadlineScope.h).

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "platform/ax/Element.h"

namespace vnl::ax {

class Accessibility {
  public:
    using TimePoint = std::chrono::steady_clock::time_point;

    // Handle of a change observation; destroying it ends the observation.
    class Observation {
      public:
        virtual ~Observation() = default;
    };

    virtual ~Accessibility() = default;

    // The windows of the application with this process id, frontmost first.
    // nullopt when the application cannot be reached.
    virtual std::optional<ElementList> windows(pid_t pid) = 0;

    // nullopt: calls wait as long as the backend's own limit allows.
    virtual void setDeadline(std::optional<TimePoint> deadline) = 0;
    virtual std::optional<TimePoint> deadline() const = 0;
    // A descriptor whose readability ends a call's wait at once, the call
    // failing (its owner is ending); -1: none. A backend whose calls never
    // wait past their deadline may ignore it.
    virtual void setInterrupt(int /*descriptor*/) {}

    // Calls changed on this thread when a value, text, label, state or child
    // list of an element of that application changes. Changes wait until the
    // owner calls deliverChanges() (from its loop, a timer tick).
    virtual std::unique_ptr<Observation> observe(pid_t pid, std::function<void()> changed) = 0;
    virtual void deliverChanges() = 0;
};

}  // namespace vnl::ax
