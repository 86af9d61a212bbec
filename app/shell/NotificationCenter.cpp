/*
 * Each observation is a shared Entry held both by the centre's list and by its Observation handle,
 * so a handle can outlive the centre. Ending an observation only clears the entry's active flag;
 * inactive entries are pruned from the list on the next addEntry. Delivery copies the entries
 * whose key matches, then calls each one still active in registration order and logs any
 * std::exception it throws.
 */
#include "app/shell/NotificationCenter.h"

#include <algorithm>
#include <exception>

#include "platform/log/Log.h"

namespace vnl::shell {

struct NotificationCenter::Observation::Entry {
    // The address of kKey<N>, compared by identity only.
    const void* key = nullptr;
    ErasedHandler handler;
    bool active = true;
};

NotificationCenter::Observation::~Observation() {
    reset();
}

NotificationCenter::Observation& NotificationCenter::Observation::operator=(
    Observation&& other) noexcept {
    // Without this guard a self-move would reset and end its own observation.
    if (this != &other) {
        reset();
        entry_ = std::move(other.entry_);
    }
    return *this;
}

void NotificationCenter::Observation::reset() {
    if (entry_) {
        // The flag is cleared first because the centre's list, and any delivery snapshot, may
        // still hold the entry.
        entry_->active = false;
        entry_.reset();
    }
}

NotificationCenter::NotificationCenter() = default;
NotificationCenter::~NotificationCenter() = default;

NotificationCenter::Observation NotificationCenter::addEntry(const void* key,
                                                             ErasedHandler handler) {
    auto entry = std::make_shared<Observation::Entry>();
    entry->key = key;
    entry->handler = std::move(handler);
    // Pruning happens only here: with three entries of which one was reset, the list keeps two and
    // then gains the new one.
    std::erase_if(entries_, [](const auto& old) { return !old->active; });
    entries_.push_back(entry);
    return Observation(std::move(entry));
}

void NotificationCenter::deliver(const void* key, std::string_view name, const void* notification,
                                 const void* poster) {
    // A snapshot: the list may change while the handlers run.
    std::vector<std::shared_ptr<Observation::Entry>> receivers;
    for (const auto& entry : entries_) {
        if (entry->active && entry->key == key) {
            receivers.push_back(entry);
        }
    }
    for (const auto& entry : receivers) {
        // Checked again because an earlier handler in this same delivery may have reset this
        // observation.
        if (!entry->active) {
            continue;
        }
        // Only std::exception is caught; any other thrown type leaves deliver and skips the
        // remaining observers.
        try {
            entry->handler(notification, poster);
        } catch (const std::exception& error) {
            vnl::log::error("notification %.*s: an observer failed: %s",
                            static_cast<int>(name.size()), name.data(), error.what());
        }
    }
}

}  // namespace vnl::shell
