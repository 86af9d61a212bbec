#pragma once
// The accessibility layer for the agent: AT-SPI spoken to through a helper
// process of our own (HelperLink.h), so that no call into libatspi can hold
// the caller's thread past the request's deadline, whatever happens inside
// libatspi. The helper program serves with AccessibilityHelper.
//
// One thread: make, use and destroy it, and its elements, on one thread.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ax/Accessibility.h"

namespace vnl::ax {

class HelperLink;

class RemoteAccessibility : public Accessibility {
  public:
    // command: the helper program and its arguments.
    explicit RemoteAccessibility(std::vector<std::string> command);
    ~RemoteAccessibility() override;

    std::optional<ElementList> windows(pid_t pid) override;
    void setDeadline(std::optional<TimePoint> deadline) override;
    std::optional<TimePoint> deadline() const override;
    std::unique_ptr<Observation> observe(pid_t pid, std::function<void()> changed) override;
    // Also replaces a helper that is stuck, so call it regularly.
    void deliverChanges() override;

    // Ends a wait for the helper at once.
    void setInterrupt(int descriptor) override;
    // The helper's process id; -1 while none runs.
    pid_t helperPid() const;

  private:
    class RemoteObservation;
    struct Observed {
        pid_t pid;
        std::function<void()> changed;
    };
    void sendObserve(std::uint32_t id, pid_t pid);
    void endObservation(std::uint32_t id);

    std::shared_ptr<HelperLink> link_;
    std::map<std::uint32_t, Observed> observed_;
    std::uint32_t nextObservation_ = 1;
};

}  // namespace vnl::ax
