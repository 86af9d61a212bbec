#include "app/shell/NotificationCenter.h"

#include <algorithm>
#include <exception>

#include "platform/log/Log.h"

namespace vnl::shell {

struct NotificationCenter::Observation::Entry {
    std::string name;
    Handler handler;
    bool active = true;
};

NotificationCenter::Observation::~Observation() {
    reset();
}

NotificationCenter::Observation& NotificationCenter::Observation::operator=(
    Observation&& other) noexcept {
    if (this != &other) {
        reset();
        entry_ = std::move(other.entry_);
    }
    return *this;
}

void NotificationCenter::Observation::reset() {
    if (entry_) {
        entry_->active = false;
        entry_.reset();
    }
}

NotificationCenter::NotificationCenter() = default;
NotificationCenter::~NotificationCenter() = default;

NotificationCenter::Observation NotificationCenter::addObserver(std::string name, Handler handler) {
    auto entry = std::make_shared<Observation::Entry>();
    entry->name = std::move(name);
    entry->handler = std::move(handler);
    std::erase_if(entries_, [](const auto& old) { return !old->active; });
    entries_.push_back(entry);
    return Observation(std::move(entry));
}

void NotificationCenter::post(std::string_view name, const void* object, const UserInfo& userInfo) {
    // A snapshot: the list may change while the handlers run.
    std::vector<std::shared_ptr<Observation::Entry>> receivers;
    for (const auto& entry : entries_) {
        if (entry->active && entry->name == name) {
            receivers.push_back(entry);
        }
    }
    const Notification notification{name, object, userInfo};
    for (const auto& entry : receivers) {
        if (!entry->active) {
            continue;
        }
        try {
            entry->handler(notification);
        } catch (const std::exception& error) {
            vnl::log::error("notification %.*s: an observer failed: %s",
                            static_cast<int>(name.size()), name.data(), error.what());
        }
    }
}

}  // namespace vnl::shell
