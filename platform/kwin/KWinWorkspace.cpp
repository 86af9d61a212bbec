#include "platform/kwin/KWinWorkspace.h"

#include <wayland-client.h>

#include <algorithm>
#include <chrono>
#include <cctype>

#include "plasma-window-management-client.h"
#include "platform/kwin/KWinGrant.h"
#include "platform/log/DropReport.h"
#include "platform/log/Log.h"
#include "platform/plist/Value.h"
#include "platform/wayland/WaylandConnection.h"
#include "platform/workspace/IdentityResolver.h"

namespace vnl::kwin {
namespace {

// Since this version KWin names windows by uuid; the numeric ids of `window`
// are kept only for older clients.
constexpr std::uint32_t kUuidVersion = 13;

PlasmaWindowList::Id idOf(org_kde_plasma_window* window) {
    return reinterpret_cast<PlasmaWindowList::Id>(window);
}


}  // namespace

struct KWinWorkspace::Listeners {
    static KWinWorkspace& self(void* data) { return *static_cast<KWinWorkspace*>(data); }

    static void window(void* data, org_kde_plasma_window_management*, std::uint32_t id) {
        if (self(data).version_ < kUuidVersion) {
            self(data).waitToAsk(id);
        }
    }
    static void stackingNotice(void*, org_kde_plasma_window_management*) {}
    static void windowWithUuid(void* data, org_kde_plasma_window_management*,
                               std::uint32_t /*id*/, const char* uuid) {
        self(data).waitToAsk(std::string(uuid));
    }
    static void showDesktop(void*, org_kde_plasma_window_management*, std::uint32_t) {}
    static void stacking(void*, org_kde_plasma_window_management*, wl_array*) {}
    static void stackingUuid(void*, org_kde_plasma_window_management*, const char*) {}

    static void appId(void* data, org_kde_plasma_window* window, const char* appId) {
        self(data).windows_.setAppId(idOf(window), appId);
    }
    static void resourceName(void* data, org_kde_plasma_window* window, const char* name) {
        self(data).windows_.setResourceName(idOf(window), name);
    }
    static void pid(void* data, org_kde_plasma_window* window, std::uint32_t pid) {
        self(data).windows_.setPid(idOf(window), pid);
    }
    static void state(void* data, org_kde_plasma_window* window, std::uint32_t flags) {
        self(data).windows_.setState(idOf(window), flags);
    }
    static void geometry(void* data, org_kde_plasma_window* window, std::int32_t x, std::int32_t y,
                         std::uint32_t width, std::uint32_t height) {
        self(data).windows_.setFrame(idOf(window), x, y, width, height);
    }
    static void title(void* data, org_kde_plasma_window* window, const char* title) {
        self(data).windows_.setTitle(idOf(window), title);
    }
    static void initialState(void* data, org_kde_plasma_window* window) {
        self(data).windows_.setDescribed(idOf(window));
        self(data).askForMore();
    }
    static void unmapped(void* data, org_kde_plasma_window* window) {
        self(data).removeWindow(window);
        self(data).askForMore();
    }
    static void text(void*, org_kde_plasma_window*, const char*) {}
    static void number(void*, org_kde_plasma_window*, std::int32_t) {}
    static void parent(void*, org_kde_plasma_window*, org_kde_plasma_window*) {}
    static void nothing(void*, org_kde_plasma_window*) {}
    static void menu(void*, org_kde_plasma_window*, const char*, const char*) {}

    static constexpr org_kde_plasma_window_management_listener kManager = {
        showDesktop, window, stacking, stackingUuid, windowWithUuid, stackingNotice};
    static constexpr org_kde_plasma_window_listener kWindow = {
        .title_changed = title,
        .app_id_changed = appId,
        .state_changed = state,
        .virtual_desktop_changed = number,
        .themed_icon_name_changed = text,
        .unmapped = unmapped,
        .initial_state = initialState,
        .parent_window = parent,
        .geometry = geometry,
        .icon_changed = nothing,
        .pid_changed = pid,
        .virtual_desktop_entered = text,
        .virtual_desktop_left = text,
        .application_menu = menu,
        .activity_entered = text,
        .activity_left = text,
        .resource_name_changed = resourceName,
    };
};

std::unique_ptr<KWinWorkspace> KWinWorkspace::open(const std::string& socket,
                                                   runloop::FdWatcher& loop, std::string& whyNot) {
    auto connection = wayland::WaylandConnection::open(socket, whyNot);
    if (!connection) {
        return nullptr;
    }
    whyNot = KWinGrant::refusal(*connection, KWinGrant::kWindowManagement);
    if (!whyNot.empty()) {
        return nullptr;
    }
    std::unique_ptr<KWinWorkspace> workspace(new KWinWorkspace(std::move(connection)));
    if (!workspace->bind(whyNot)) {
        return nullptr;
    }
    workspace->watch_ = loop.watchReadable(workspace->connection_->fd(),
                                           [raw = workspace.get()] { raw->readEvents(); });
    log::info(
        "workspace: following the front application in KWin's window list on \"%s\" "
        "(version %u)",
        workspace->connection_->socket().c_str(), workspace->version_);
    return workspace;
}

KWinWorkspace::KWinWorkspace(std::unique_ptr<wayland::WaylandConnection> connection)
    : connection_(std::move(connection)),
      refusedWindows_(std::make_unique<log::DropReport>(
          LOG_WARNING, "workspace: KWin's window list", "window(s)")) {}

KWinWorkspace::~KWinWorkspace() {
    watch_.reset();
    for (org_kde_plasma_window* window : proxies_) {
        org_kde_plasma_window_destroy(window);
    }
    if (manager_ != nullptr) {
        org_kde_plasma_window_management_destroy(manager_);
    }
}

std::uint32_t KWinWorkspace::versionToBind(std::uint32_t offered) {
    if (offered >= kSmallMessagesVersion) {
        return kSmallMessagesVersion;
    }
    return offered >= kLowestVersion ? std::min(offered, kNoStackingOrderVersion) : 0;
}

// Two round trips: the first brings the windows, the second their states.
bool KWinWorkspace::bind(std::string& whyNot) {
    const auto& global = *connection_->global(KWinGrant::kWindowManagement);
    version_ = versionToBind(global.version);
    if (version_ == 0) {
        whyNot = "KWin's window list (version " + std::to_string(global.version) +
                 ") is older than this follows; a KWin of Plasma 5.24 or later serves it";
        return false;
    }
    manager_ = static_cast<org_kde_plasma_window_management*>(
        connection_->bind(global, &org_kde_plasma_window_management_interface, version_));
    org_kde_plasma_window_management_add_listener(manager_, &Listeners::kManager, this);
    // The first round trip brings the windows, the next ones their states, a
    // few at a time.
    const auto limit = 2 * wayland::WaylandConnection::kRoundTripDeadline;
    const auto end = std::chrono::steady_clock::now() + limit;
    do {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !connection_->roundTrip(left)) {
            whyNot = "KWin did not send its window list within " +
                     std::to_string(limit.count()) + " ms";
            return false;
        }
    } while (!waiting_.empty() || windows_.undescribed() > 0);
    entries_.refresh();
    front_ = identityOf(windows_.active());
    return true;
}

bool KWinWorkspace::available() const {
    return connection_->alive();
}

std::vector<workspace::AppIdentity> KWinWorkspace::runningApplications() const {
    std::vector<workspace::AppIdentity> running;
    auto add = [&](workspace::AppIdentity identity) {
        if (identity.bundleId.empty()) {
            return;
        }
        // A window may outlive its process for a moment; such an owner does not run.
        if (identity.pid != workspace::kNoProcess && !processes_.find(identity.pid)) {
            return;
        }
        if (std::ranges::none_of(running, [&](const workspace::AppIdentity& seen) {
                return seen.sameApplication(identity);
            })) {
            running.push_back(std::move(identity));
        }
    };
    entries_.refresh();
    for (const PlasmaWindowList::Window* window : windows_.windows()) {
        add(identityOf(window));
    }
    return running;
}

std::optional<std::vector<workspace::WindowFrame>> KWinWorkspace::frontWindowFrames() const {
    const PlasmaWindowList::Window* active = windows_.active();
    if (active == nullptr) {
        return std::nullopt;
    }
    const workspace::AppIdentity front = identityOf(active);
    std::vector<workspace::WindowFrame> frames;
    auto add = [&](const PlasmaWindowList::Window& window) {
        if (window.frame) {
            frames.push_back(*window.frame);
            frames.back().title = window.title;
        }
    };
    add(*active);
    for (const PlasmaWindowList::Window* window : windows_.windows()) {
        if (window != active && identityOf(window).sameApplication(front)) {
            add(*window);
        }
    }
    return frames;
}

// A new window is asked for in the listener: the request goes out at once,
// or its description would wait for KWin's next event.
void KWinWorkspace::readEvents() {
    if (!connection_->dispatchArrived() || !connection_->flush() || !connection_->alive()) {
        // The application in front stays as it was.
        watch_.reset();
        if (lossHandler_) {
            lossHandler_("the connection to KWin on \"" + connection_->socket() + "\" ended (" +
                         connection_->failure() + ")");
        }
        return;
    }
    refreshFront();
}

// A window told of but not described yet is most often the one that became
// active: until it is described, the loss of the active window waits.
void KWinWorkspace::refreshFront() {
    entries_.refresh();
    const PlasmaWindowList::Window* active = windows_.active();
    if (active == nullptr && (!waiting_.empty() || windows_.undescribed() > 0)) {
        return;
    }
    workspace::AppIdentity now = identityOf(active);
    if (now.sameApplication(front_)) {
        return;
    }
    front_ = std::move(now);
    VNL_LOG_LIMITED(
        LOG_DEBUG, "workspace: in front: \"%s\" (%s, signature %s, version \"%s\", pid %d)",
        front_.name.c_str(), front_.bundleId.empty() ? "no application" : front_.bundleId.c_str(),
        plist::fourCCToString(front_.signature).c_str(), front_.shortVersion.c_str(),
        static_cast<int>(front_.pid));
    if (handler_) {
        handler_(front_);
    }
}

workspace::AppIdentity KWinWorkspace::identityOf(const PlasmaWindowList::Window* window) const {
    if (window == nullptr) {
        return {};
    }
    return workspace::IdentityResolver(entries_).resolve(PlasmaWindowList::hintsOf(*window));
}

void KWinWorkspace::waitToAsk(std::variant<std::uint32_t, std::string> window) {
    const auto* uuid = std::get_if<std::string>(&window);
    if (windows_.size() + waiting_.size() >= PlasmaWindowList::kMaxWindows ||
        (uuid != nullptr && uuid->size() > PlasmaWindowList::kMaxTextBytes)) {
        refusedWindows_->add(1, "more windows than " +
                                    std::to_string(PlasmaWindowList::kMaxWindows) +
                                    " are not followed");
        return;
    }
    waiting_.push_back(std::move(window));
    askForMore();
}

// KWin answers each window with its whole state at once: asked for all at
// once, a thousand windows would fill the socket faster than this reads it,
// and KWin of Plasma 5 drops a client it cannot write to.
void KWinWorkspace::askForMore() {
    while (!waiting_.empty() && windows_.undescribed() < kWindowsAskedAtOnce) {
        const auto& next = waiting_.front();
        if (const auto* uuid = std::get_if<std::string>(&next)) {
            addWindow(org_kde_plasma_window_management_get_window_by_uuid(manager_, uuid->c_str()));
        } else {
            addWindow(org_kde_plasma_window_management_get_window(manager_,
                                                                  std::get<std::uint32_t>(next)));
        }
        waiting_.pop_front();
    }
}

void KWinWorkspace::addWindow(org_kde_plasma_window* window) {
    if (!windows_.add(idOf(window))) {
        refusedWindows_->add(1, "more windows than " +
                                    std::to_string(PlasmaWindowList::kMaxWindows) +
                                    " are not followed");
        org_kde_plasma_window_destroy(window);
        return;
    }
    proxies_.push_back(window);
    org_kde_plasma_window_add_listener(window, &Listeners::kWindow, this);
}

void KWinWorkspace::removeWindow(org_kde_plasma_window* window) {
    windows_.remove(idOf(window));
    std::erase(proxies_, window);
    org_kde_plasma_window_destroy(window);
}

}  // namespace vnl::kwin
