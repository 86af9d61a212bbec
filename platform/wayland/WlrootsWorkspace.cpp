#include "platform/wayland/WlrootsWorkspace.h"

#include <sys/socket.h>
#include <wayland-client.h>

#include <algorithm>

#include "platform/log/Log.h"
#include "platform/plist/Value.h"
#include "platform/wayland/SwayIpc.h"
#include "platform/wayland/SwayTreeReader.h"
#include "platform/wayland/WaylandConnection.h"
#include "platform/workspace/IdentityResolver.h"
#include "vnl-foreign-toplevel-client.h"

namespace vnl::wayland {
namespace {

// Every event up to the parent event (version 3) has a listener here.
constexpr std::uint32_t kManagerVersion = 3;

void onTitle(void* /*data*/, zwlr_foreign_toplevel_handle_v1* /*proxy*/, const char* /*title*/) {}

void onOutput(void* /*data*/, zwlr_foreign_toplevel_handle_v1* /*proxy*/, wl_output* /*output*/) {}

void onParent(void* /*data*/, zwlr_foreign_toplevel_handle_v1* /*proxy*/,
              zwlr_foreign_toplevel_handle_v1* /*parent*/) {}

}  // namespace

std::unique_ptr<WlrootsWorkspace> WlrootsWorkspace::open(const std::string& socket,
                                                         runloop::FdWatcher& loop,
                                                         std::string& whyNot,
                                                         std::string swaySocket) {
    std::unique_ptr<WlrootsWorkspace> workspace(new WlrootsWorkspace);
    workspace->swaySocket_ = std::move(swaySocket);
    workspace->connection_ = WaylandConnection::open(socket, whyNot);
    if (!workspace->connection_) {
        return nullptr;
    }
    WaylandConnection& connection = *workspace->connection_;
    const auto* global = connection.global("zwlr_foreign_toplevel_manager_v1");
    if (global == nullptr) {
        whyNot = "the compositor lists no windows to clients (zwlr_foreign_toplevel_manager_v1)";
        return nullptr;
    }
    static constexpr zwlr_foreign_toplevel_manager_v1_listener kManagerListener = {
        .toplevel = &WlrootsWorkspace::onToplevel,
        .finished = &WlrootsWorkspace::onFinished,
    };
    workspace->manager_ = static_cast<zwlr_foreign_toplevel_manager_v1*>(
        connection.bind(*global, &zwlr_foreign_toplevel_manager_v1_interface, kManagerVersion));
    zwlr_foreign_toplevel_manager_v1_add_listener(workspace->manager_, &kManagerListener,
                                                  workspace.get());
    // The windows there are now, with their states, before the first answer.
    if (!connection.roundTrip()) {
        whyNot = "the compositor did not list its windows in time";
        return nullptr;
    }
    workspace->refreshFront();
    workspace->watch_ =
        loop.watchReadable(connection.fd(), [self = workspace.get()] { self->readEvents(); });
    log::info("workspace: following the front application through the window list of the "
              "compositor at %s",
              socket.c_str());
    return workspace;
}

WlrootsWorkspace::~WlrootsWorkspace() {
    watch_.reset();
    if (list_.refused() > 0) {
        log::info("workspace: %llu windows past the first %zu were not followed (total)",
                  static_cast<unsigned long long>(list_.refused()), ToplevelList::kMaxToplevels);
    }
    for (auto& [id, handle] : handles_) {
        zwlr_foreign_toplevel_handle_v1_destroy(handle->proxy);
    }
    if (manager_ != nullptr) {
        zwlr_foreign_toplevel_manager_v1_stop(manager_);
        wl_proxy_destroy(reinterpret_cast<wl_proxy*>(manager_));
        connection_->flush();
    }
}

bool WlrootsWorkspace::available() const {
    return connection_->alive();
}

std::vector<workspace::AppIdentity> WlrootsWorkspace::runningApplications() const {
    std::vector<workspace::AppIdentity> running;
    entries_.refresh();
    for (const std::string& appId : list_.appIds()) {
        workspace::AppIdentity identity = identityOf(appId);
        if (std::ranges::none_of(running, [&](const workspace::AppIdentity& seen) {
                return seen.sameApplication(identity);
            })) {
            running.push_back(std::move(identity));
        }
    }
    return running;
}

std::optional<std::vector<workspace::WindowFrame>> WlrootsWorkspace::frontWindowFrames() const {
    if (swaySocket_.empty()) {
        return std::nullopt;
    }
    std::string why;
    std::optional<SwayTreeReader::Tree> tree;
    const pid_t sway = compositor();
    const std::string socket = SwayIpc::socketOf(swaySocket_, sway);
    if (auto answer = SwayIpc::ask(socket, SwayIpc::kGetTree, sway, why)) {
        tree = SwayTreeReader::read(*answer, why);
    }
    if (!tree) {
        ipcFailure_ = "sway's IPC at " + socket + " told no windows: " + why;
        VNL_LOG_LIMITED(LOG_WARNING, "workspace: %s", ipcFailure_.c_str());
        return std::nullopt;
    }
    ipcFailure_.clear();
    if (tree->skipped > 0) {
        VNL_LOG_LIMITED(LOG_WARNING,
                        "workspace: sway's tree told %zu windows past the %zu read; their "
                        "frames are not looked at",
                        tree->skipped, SwayTreeReader::kMaxWindows);
    }
    entries_.refresh();
    std::vector<workspace::WindowFrame> frames;
    for (const SwayTreeReader::Window& window : tree->windows) {
        if (window.visible && window.frame.width > 0 &&
            identityOf(window.appId).sameApplication(front_)) {
            frames.insert(window.focused ? frames.begin() : frames.end(), window.frame);
        }
    }
    return frames;
}

pid_t WlrootsWorkspace::compositor() const {
    ucred peer{};
    socklen_t length = sizeof peer;
    if (getsockopt(connection_->fd(), SOL_SOCKET, SO_PEERCRED, &peer, &length) < 0) {
        return 0;
    }
    return peer.pid;
}

std::string WlrootsWorkspace::whyNoWindowFrames() const {
    if (swaySocket_.empty()) {
        return "this wlroots compositor tells no client where windows are (sway does, "
               "through the IPC SWAYSOCK names, which is not set here)";
    }
    return ipcFailure_;
}

void WlrootsWorkspace::readEvents() {
    if (!connection_->dispatchArrived()) {
        watch_.reset();
        if (lossHandler_) {
            lossHandler_("the connection to the compositor at " + connection_->socket() +
                         " ended (" + connection_->failure() + ")");
        }
        return;
    }
    refreshFront();
}

void WlrootsWorkspace::refreshFront() {
    std::string appId = list_.activeAppId();
    if (appId == frontAppId_) {
        return;
    }
    frontAppId_ = appId;
    entries_.refresh();
    workspace::AppIdentity now = identityOf(appId);
    if (now.sameApplication(front_)) {
        return;
    }
    front_ = std::move(now);
    VNL_LOG_LIMITED(LOG_DEBUG,
                    "workspace: in front: \"%s\" (%s, signature %s, version \"%s\", app_id \"%s\")",
                    front_.name.c_str(),
                    front_.bundleId.empty() ? "no application" : front_.bundleId.c_str(),
                    plist::fourCCToString(front_.signature).c_str(), front_.shortVersion.c_str(),
                    appId.c_str());
    if (handler_) {
        handler_(front_);
    }
}

workspace::AppIdentity WlrootsWorkspace::identityOf(const std::string& appId) const {
    workspace::WindowHints hints;
    hints.present = !appId.empty();
    hints.appId = appId;
    return workspace::IdentityResolver(entries_).resolve(hints);
}

void WlrootsWorkspace::onToplevel(void* data, zwlr_foreign_toplevel_manager_v1* /*manager*/,
                                  zwlr_foreign_toplevel_handle_v1* toplevel) {
    static constexpr zwlr_foreign_toplevel_handle_v1_listener kHandleListener = {
        .title = onTitle,
        .app_id = &WlrootsWorkspace::onAppId,
        .output_enter = onOutput,
        .output_leave = onOutput,
        .state = &WlrootsWorkspace::onState,
        .done = &WlrootsWorkspace::onDone,
        .closed = &WlrootsWorkspace::onClosed,
        .parent = onParent,
    };
    auto* self = static_cast<WlrootsWorkspace*>(data);
    ToplevelList::Id id = self->nextId_++;
    if (!self->list_.add(id)) {
        if (self->list_.refused() == 1) {
            log::info("workspace: the compositor lists more than %zu windows; the rest are not "
                      "followed (counted when the workspace closes)",
                      ToplevelList::kMaxToplevels);
        }
        zwlr_foreign_toplevel_handle_v1_destroy(toplevel);
        return;
    }
    auto handle = std::make_unique<Handle>(Handle{self, id, toplevel});
    zwlr_foreign_toplevel_handle_v1_add_listener(toplevel, &kHandleListener, handle.get());
    self->handles_.emplace(id, std::move(handle));
}

void WlrootsWorkspace::onFinished(void* data, zwlr_foreign_toplevel_manager_v1* /*manager*/) {
    auto* self = static_cast<WlrootsWorkspace*>(data);
    log::info("workspace: the compositor stopped listing its windows; the application in front "
              "is no longer followed");
    wl_proxy_destroy(reinterpret_cast<wl_proxy*>(self->manager_));
    self->manager_ = nullptr;
}

void WlrootsWorkspace::onAppId(void* data, zwlr_foreign_toplevel_handle_v1* /*proxy*/,
                               const char* appId) {
    auto* handle = static_cast<Handle*>(data);
    handle->owner->list_.setAppId(handle->id, appId != nullptr ? appId : "");
}

void WlrootsWorkspace::onState(void* data, zwlr_foreign_toplevel_handle_v1* /*proxy*/,
                               wl_array* states) {
    auto* handle = static_cast<Handle*>(data);
    bool activated = false;
    const std::size_t count = states->size / sizeof(std::uint32_t);
    const auto* entries = static_cast<const std::uint32_t*>(states->data);
    for (std::size_t i = 0; i < count; ++i) {
        activated = activated || entries[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED;
    }
    handle->owner->list_.setActivated(handle->id, activated);
}

void WlrootsWorkspace::onDone(void* data, zwlr_foreign_toplevel_handle_v1* /*proxy*/) {
    auto* handle = static_cast<Handle*>(data);
    handle->owner->list_.done(handle->id);
}

void WlrootsWorkspace::onClosed(void* data, zwlr_foreign_toplevel_handle_v1* proxy) {
    auto* handle = static_cast<Handle*>(data);
    WlrootsWorkspace* self = handle->owner;
    self->list_.closed(handle->id);
    zwlr_foreign_toplevel_handle_v1_destroy(proxy);
    self->handles_.erase(handle->id);
}

}  // namespace vnl::wayland
