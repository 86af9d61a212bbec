#include "platform/wayland/ToplevelList.h"

#include <algorithm>
#include <unordered_set>

namespace vnl::wayland {

bool ToplevelList::add(Id id) {
    if (windows_.size() >= kMaxToplevels && !windows_.contains(id)) {
        ++refused_;
        return false;
    }
    windows_[id].order = nextOrder_++;
    return true;
}

void ToplevelList::setAppId(Id id, std::string_view appId) {
    if (auto found = windows_.find(id); found != windows_.end()) {
        found->second.pending.appId = appId.substr(0, kMaxAppIdBytes);
    }
}

void ToplevelList::setActivated(Id id, bool activated) {
    if (auto found = windows_.find(id); found != windows_.end()) {
        found->second.pending.activated = activated;
    }
}

void ToplevelList::done(Id id) {
    auto found = windows_.find(id);
    if (found == windows_.end()) {
        return;
    }
    Window& window = found->second;
    if (window.pending.activated && !window.current.activated) {
        window.activatedAt = ++activations_;
    }
    window.current = window.pending;
}

void ToplevelList::closed(Id id) {
    windows_.erase(id);
}

std::string ToplevelList::activeAppId() const {
    const Window* active = nullptr;
    for (const auto& [id, window] : windows_) {
        if (window.current.activated && (active == nullptr || window.activatedAt > active->activatedAt)) {
            active = &window;
        }
    }
    return active != nullptr ? active->current.appId : std::string();
}

std::vector<std::string> ToplevelList::appIds() const {
    std::vector<const Window*> inOrder;
    for (const auto& [id, window] : windows_) {
        inOrder.push_back(&window);
    }
    std::ranges::sort(inOrder, {}, &Window::order);
    std::vector<std::string> ids;
    std::unordered_set<std::string_view> seen;
    for (const Window* window : inOrder) {
        const std::string& appId = window->current.appId;
        if (!appId.empty() && seen.insert(appId).second) {
            ids.push_back(appId);
        }
    }
    return ids;
}

}  // namespace vnl::wayland
