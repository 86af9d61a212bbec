/*
 * Keeps each process id's windows in a map and hands them out only when the shared session's
 * enter() succeeds, so the session's deadline and clock decide whether a read works. Observers
 * live in a shared list: observe() appends an entry and returns an Observation that holds the list
 * and that entry's iterator, and destroying the Observation erases the entry. notifyChanged()
 * calls the matching callbacks synchronously.
 */
#include "platform/ax/MemoryAccessibility.h"

#include <list>

namespace vnl::ax {

// Shared through a pointer, so an Observation that outlives this object can still erase its entry.
struct MemoryAccessibility::Observers {
    struct Entry {
        pid_t pid;
        std::function<void()> changed;
    };
    // A list, because erasing one entry leaves the iterators held by other Observations valid.
    std::list<Entry> entries;
};

class MemoryAccessibility::MemoryObservation : public Accessibility::Observation {
  public:
    MemoryObservation(std::shared_ptr<Observers> observers,
                      std::list<Observers::Entry>::iterator entry)
        : observers_(std::move(observers)), entry_(entry) {}
    ~MemoryObservation() override { observers_->entries.erase(entry_); }

  private:
    std::shared_ptr<Observers> observers_;
    std::list<Observers::Entry>::iterator entry_;
};

MemoryAccessibility::MemoryAccessibility(runloop::ManualClock& clock)
    : session_(std::make_shared<MemorySession>(clock)), observers_(std::make_shared<Observers>()) {}

MemoryAccessibility::~MemoryAccessibility() = default;

std::shared_ptr<MemoryElement> MemoryAccessibility::addWindow(pid_t pid, std::string title,
                                                              Point position, Size size) {
    auto window = makeElement(Role::Window);
    window->attributes.title = std::move(title);
    window->attributes.position = position;
    window->attributes.size = size;
    // windows_[pid] creates the application's list on its first window.
    windows_[pid].push_back(window);
    return window;
}

std::shared_ptr<MemoryElement> MemoryAccessibility::makeElement(Role role, std::string identifier) {
    return std::make_shared<MemoryElement>(session_, role, std::move(identifier));
}

void MemoryAccessibility::makeUnreachable(pid_t pid) {
    // With the pid gone from the map, windows() returns nothing for it.
    windows_.erase(pid);
}

void MemoryAccessibility::notifyChanged(pid_t pid) {
    for (const auto& entry : observers_->entries) {
        if (entry.pid == pid)
            entry.changed();
    }
}

std::optional<ElementList> MemoryAccessibility::windows(pid_t pid) {
    auto found = windows_.find(pid);
    if (found == windows_.end() || !session_->enter({}))
        return std::nullopt;
    return found->second;
}

void MemoryAccessibility::setDeadline(std::optional<TimePoint> deadline) {
    session_->deadline = deadline;
}

std::optional<Accessibility::TimePoint> MemoryAccessibility::deadline() const {
    return session_->deadline;
}

std::unique_ptr<Accessibility::Observation> MemoryAccessibility::observe(
    pid_t pid, std::function<void()> changed) {
    observers_->entries.push_back({pid, std::move(changed)});
    // std::prev of end() is the entry just appended.
    return std::make_unique<MemoryObservation>(observers_, std::prev(observers_->entries.end()));
}

}  // namespace vnl::ax
