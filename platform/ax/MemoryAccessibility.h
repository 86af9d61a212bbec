#pragma once
// In-process fake of the accessibility layer: applications are process ids
// with a list of windows, each the root of an element tree that the test
// builds (MemoryElement). Time is a ManualClock: elements made slow move it
// on, so deadlines are tested without waiting.

#include <map>
#include <memory>
#include <vector>

#include "platform/ax/Accessibility.h"
#include "platform/ax/MemoryElement.h"
#include "platform/ax/MemorySession.h"

namespace vnl::ax {

class MemoryAccessibility : public Accessibility {
  public:
    explicit MemoryAccessibility(runloop::ManualClock& clock);
    ~MemoryAccessibility() override;

    // Appends a window to the application's list (front to back), making the
    // application known.
    std::shared_ptr<MemoryElement> addWindow(pid_t pid, std::string title, Point position,
                                             Size size);
    // An element in no tree yet (for MemoryElement::adopt).
    std::shared_ptr<MemoryElement> makeElement(Role role, std::string identifier = {});
    // The application's window list can no longer be read.
    void makeUnreachable(pid_t pid);
    // Tells the application's observers that something changed, at once.
    void notifyChanged(pid_t pid);

    std::optional<ElementList> windows(pid_t pid) override;
    void setDeadline(std::optional<TimePoint> deadline) override;
    std::optional<TimePoint> deadline() const override;
    std::unique_ptr<Observation> observe(pid_t pid, std::function<void()> changed) override;
    // Changes reach observers at once (notifyChanged).
    void deliverChanges() override {}

  private:
    struct Observers;
    class MemoryObservation;

    std::shared_ptr<MemorySession> session_;
    std::map<pid_t, ElementList> windows_;
    std::shared_ptr<Observers> observers_;
};

}  // namespace vnl::ax
