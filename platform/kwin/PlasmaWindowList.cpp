/*
 * Keeps KWin's windows in a vector in the order they came, looked up by a linear search on their
 * id; every setter ignores an id it does not know, and strings are cut to kMaxTextBytes. setState
 * tracks which window is active in active_, and active and windows show a window only once
 * setDescribed has marked it, so readers never see one half filled.
 */
#include "platform/kwin/PlasmaWindowList.h"

#include <algorithm>

namespace vnl::kwin {
namespace {

std::string clipped(std::string_view text) {
    // The limit counts bytes, not characters.
    return std::string(text.substr(0, PlasmaWindowList::kMaxTextBytes));
}

}  // namespace

bool PlasmaWindowList::add(Id id) {
    // A refused window is not stored, so its later events find no id and are ignored.
    if (windows_.size() >= kMaxWindows || find(id) != nullptr) {
        return false;
    }
    Window window;
    window.id = id;
    windows_.push_back(std::move(window));
    return true;
}

void PlasmaWindowList::remove(Id id) {
    std::erase_if(windows_, [id](const Window& window) { return window.id == id; });
    // Removing the active window leaves no window active until another becomes active.
    if (active_ == id) {
        active_.reset();
    }
}

void PlasmaWindowList::setAppId(Id id, std::string_view appId) {
    if (Window* window = find(id)) {
        window->appId = clipped(appId);
    }
}

void PlasmaWindowList::setResourceName(Id id, std::string_view name) {
    if (Window* window = find(id)) {
        window->resourceName = clipped(name);
    }
}

void PlasmaWindowList::setPid(Id id, std::uint32_t pid) {
    Window* window = find(id);
    // 0 (KWin's "not known") and what no pid_t holds name no process.
    if (window != nullptr) {
        // Valid pids are 1 through INT32_MAX; 0 and larger values become kNoProcess.
        bool valid = pid > 0 && pid <= static_cast<std::uint32_t>(INT32_MAX);
        window->pid = valid ? static_cast<pid_t>(pid) : workspace::kNoProcess;
    }
}

void PlasmaWindowList::setState(Id id, std::uint32_t state) {
    Window* window = find(id);
    if (window == nullptr) {
        return;
    }
    bool wasActive = (window->state & kActiveState) != 0;
    bool isActive = (state & kActiveState) != 0;
    window->state = state;
    // A newly active window takes over at once; a window losing the flag clears active_ only while
    // it is the active one, so with A active and then B active, A's later inactive state leaves B
    // active.
    if (isActive && !wasActive) {
        active_ = id;
    } else if (!isActive && active_ == id) {
        active_.reset();
    }
}

void PlasmaWindowList::setTitle(Id id, std::string_view title) {
    if (Window* window = find(id)) {
        window->title = clipped(title);
    }
}

void PlasmaWindowList::setFrame(Id id, std::int32_t x, std::int32_t y, std::uint32_t width,
                                std::uint32_t height) {
    if (Window* window = find(id)) {
        // The frame's title stays empty here; the title is kept in the window's own field.
        window->frame = workspace::WindowFrame{.title = {},
                                               .x = static_cast<double>(x),
                                               .y = static_cast<double>(y),
                                               .width = static_cast<double>(width),
                                               .height = static_cast<double>(height)};
    }
}

void PlasmaWindowList::setDescribed(Id id) {
    if (Window* window = find(id)) {
        window->described = true;
    }
}

const PlasmaWindowList::Window* PlasmaWindowList::active() const {
    if (!active_) {
        return nullptr;
    }
    auto found = std::ranges::find(windows_, *active_, &Window::id);
    // An active window still waiting for its initial state counts as none.
    return found != windows_.end() && found->described ? &*found : nullptr;
}

std::vector<const PlasmaWindowList::Window*> PlasmaWindowList::windows() const {
    std::vector<const Window*> described;
    for (const Window& window : windows_) {
        if (window.described) {
            described.push_back(&window);
        }
    }
    return described;
}

std::size_t PlasmaWindowList::undescribed() const {
    return static_cast<std::size_t>(std::ranges::count(windows_, false, &Window::described));
}

workspace::WindowHints PlasmaWindowList::hintsOf(const Window& window) {
    workspace::WindowHints hints;
    hints.present = true;
    hints.pid = window.pid;
    hints.appId = window.appId;
    hints.wmClassInstance = window.resourceName;
    return hints;
}

PlasmaWindowList::Window* PlasmaWindowList::find(Id id) {
    auto found = std::ranges::find(windows_, id, &Window::id);
    return found != windows_.end() ? &*found : nullptr;
}

}  // namespace vnl::kwin
