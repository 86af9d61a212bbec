#include "VNL_MIDI_Drivers/core/driver/processor/TerminationList.h"

#include <algorithm>

#include "VNL_MIDI_Drivers/core/base/context/VNL_NeedsTermination.h"

void TerminationList::AddToTerminationQueue(VNL_NeedsTermination* object) {
    if (object && std::find(queue_.begin(), queue_.end(), object) == queue_.end()) {
        queue_.push_back(object);
    }
}

void TerminationList::RemoveFromTerminationQueue(VNL_NeedsTermination* object) {
    std::replace(queue_.begin(), queue_.end(), object, static_cast<VNL_NeedsTermination*>(nullptr));
    if (!terminating_) {
        std::erase(queue_, nullptr);
    }
}

std::size_t TerminationList::Size() const {
    return static_cast<std::size_t>(
        std::count_if(queue_.begin(), queue_.end(),
                      [](const VNL_NeedsTermination* object) { return object != nullptr; }));
}

// Members leave by leaving a gap, so an object destroyed by another's
// termination is never reached. Objects that join during the run stay for
// the next one.
void TerminationList::RunTerminator() {
    if (terminating_) {
        return;
    }
    terminating_ = true;
    const std::size_t queued = queue_.size();
    for (std::size_t i = 0; i < queued; ++i) {
        if (VNL_NeedsTermination* object = queue_[i]) {
            queue_[i] = nullptr;
            object->PerformTermination();
        }
    }
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(queued));
    std::erase(queue_, nullptr);
    terminating_ = false;
}
