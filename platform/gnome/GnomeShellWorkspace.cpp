/*
 * Follows the window in front through a GNOME Shell extension on the session bus, using two
 * connections to one bus. notices_ carries the FrontWindowChanged match, the owner following and
 * the Follow calls, and is the one watched on the loop. queries_ carries the blocking Windows
 * calls. Every front window record, from a signal or a Follow reply, goes through take, which
 * resolves the application through the desktop entries and calls the handler only when the
 * application changed. When dispatch reports the connection gone, the watch is dropped and the
 * loss handler told.
 */
#include "platform/gnome/GnomeShellWorkspace.h"

#include <syslog.h>

#include <algorithm>
#include <cstring>

#include "platform/gnome/ShellExtension.h"
#include "platform/gnome/ShellWindowReader.h"
#include "platform/log/Log.h"
#include "platform/workspace/IdentityResolver.h"

namespace vnl::gnome {
namespace {

namespace ext = shell_extension;

}  // namespace

std::unique_ptr<GnomeShellWorkspace> GnomeShellWorkspace::open(runloop::FdWatcher& loop,
                                                               std::string_view busAddress,
                                                               std::string& reason) {
    std::string why;
    auto notices = BusConnection::open(busAddress, why);
    // The second connection is opened only when the first was; why then holds the reason of
    // whichever failed.
    auto queries = notices ? BusConnection::open(busAddress, why) : nullptr;
    if (queries) {
        // The constructor is private, so make_unique cannot reach it.
        std::unique_ptr<GnomeShellWorkspace> workspace(
            new GnomeShellWorkspace(std::move(notices), std::move(queries)));
        // When listen fails, the workspace is destroyed on return and why feeds the reason below.
        if (workspace->listen(loop, why)) {
            log::info(
                "workspace: following the front application through the GNOME Shell "
                "extension %s",
                ext::kUuid);
            return workspace;
        }
    }
    reason =
        "the keyset does not follow the application in front, and window-relative mouse "
        "actions find no window: on GNOME on Wayland only our GNOME Shell extension ";
    reason += ext::kUuid;
    reason += " tells which window is in front, and it is not heard (";
    reason += why;
    reason += "). Install it (scripts/run or TesselQV's installer does), enable it "
              "(gnome-extensions enable ";
    reason += ext::kUuid;
    reason += "), then log out and in again";
    return nullptr;
}

GnomeShellWorkspace::GnomeShellWorkspace(std::unique_ptr<BusConnection> notices,
                                         std::unique_ptr<BusConnection> queries)
    : notices_(std::move(notices)), queries_(std::move(queries)) {}

GnomeShellWorkspace::~GnomeShellWorkspace() {
    // The watch is dropped before any member is destroyed, so the loop calls no readNotices while
    // the connections are torn down.
    watch_.reset();
}

// Matches first, then the first read: a change between the two is not lost.
bool GnomeShellWorkspace::listen(runloop::FdWatcher& loop, std::string& reason) {
    sd_bus_slot* front = nullptr;
    // Any sender: the owner of the name is checked on each signal, as it
    // changes when the shell restarts.
    const int r = sd_bus_match_signal(notices_->bus(), &front, nullptr, ext::kObjectPath,
                                      ext::kInterface, ext::kFrontWindowChanged,
                                      &GnomeShellWorkspace::onFrontWindowChanged, this);
    // Owning the slot ends the match when the workspace is destroyed.
    frontMatch_.reset(front);
    if (r < 0) {
        reason =
            std::string("the session bus refused to pass its signals (") + std::strerror(-r) + ")";
        return false;
    }
    // The owner is followed before Follow is called, since that call is addressed to the name it
    // believes.
    extension_ = ShellExtensionOwner::follow(*notices_, reason);
    if (!extension_) {
        return false;
    }
    if (!extension_->believed()) {
        reason = extension_->whyNot();
        return false;
    }
    // A blocking Follow, whose answer sets the first front window.
    if (!follow(reason)) {
        return false;
    }
    extension_->setChangeHandler([this] { ownerChanged(); });
    watch_ = loop.watchReadable(notices_->fd(), [this] { readNotices(); });
    // Signals that came with the calls above wait in sd-bus's queue, which
    // the watch does not see.
    readNotices();
    return true;
}

bool GnomeShellWorkspace::available() const {
    // False once readNotices has seen the connection go, as it drops watch_, or when either
    // connection is down.
    return watch_ != nullptr && notices_->connected() && queries_->connected();
}

// On the connection that hears the notices: they come to it alone.
bool GnomeShellWorkspace::follow(std::string& error) {
    auto reply = notices_->call(extension_->believed()->c_str(), ext::kObjectPath, ext::kInterface,
                                ext::kFollow, kCallDeadline, nullptr, error);
    if (!reply) {
        return false;
    }
    auto window = ShellWindowReader::readWindow(reply.get());
    if (!window) {
        error = "its answer to Follow was not a window record";
        return false;
    }
    take(*window);
    return true;
}

// The shell restarted, or the extension was turned off or on, or another
// program took its name. Called while the notices are dispatched, so the
// extension that came back is followed without a wait: its answer comes
// with the notices.
void GnomeShellWorkspace::ownerChanged() {
    // Dropping the slot of a Follow still on its way to an earlier owner ends that call, so its
    // reply never reaches onFollowed.
    followCall_.reset();
    if (!extension_->believed()) {
        VNL_LOG_LIMITED(LOG_INFO,
                        "workspace: the GNOME Shell extension %s is not heard (%s: the shell "
                        "restarted, or the extension was turned off); the application in front "
                        "stays as it was until it is back",
                        ext::kUuid, extension_->whyNot().c_str());
        return;
    }
    sd_bus_slot* slot = nullptr;
    // An empty signature sends Follow without arguments. It is asynchronous because this runs
    // inside dispatch, and its reply arrives with later notices.
    const int r = sd_bus_call_method_async(notices_->bus(), &slot, extension_->believed()->c_str(),
                                           ext::kObjectPath, ext::kInterface, ext::kFollow,
                                           &GnomeShellWorkspace::onFollowed, this, "");
    followCall_.reset(slot);
    if (r < 0) {
        log::info("workspace: the GNOME Shell extension %s is back but cannot be asked (%s)",
                  ext::kUuid, std::strerror(-r));
        return;
    }
    // The notices' descriptor is watched only for reading, so the queued call is written out here.
    sd_bus_flush(notices_->bus());
}

int GnomeShellWorkspace::onFollowed(sd_bus_message* reply, void* userdata, sd_bus_error*) {
    auto* self = static_cast<GnomeShellWorkspace*>(userdata);
    const sd_bus_error* error = sd_bus_message_get_error(reply);
    // An error reply is logged with its message and never read as a window.
    auto window = error == nullptr ? ShellWindowReader::readWindow(reply) : std::nullopt;
    if (!window) {
        VNL_LOG_LIMITED(LOG_INFO,
                        "workspace: the GNOME Shell extension %s is back but did not tell the "
                        "window in front (%s)",
                        ext::kUuid,
                        error != nullptr ? error->message : "its answer was not a window record");
    } else {
        VNL_LOG_LIMITED(LOG_INFO, "workspace: the GNOME Shell extension %s is back", ext::kUuid);
        self->take(*window);
    }
    // Returns zero whatever happened: a bad answer is logged, not returned to sd-bus.
    return 0;
}

std::optional<std::vector<ShellWindow>> GnomeShellWorkspace::readWindows(std::string& error) const {
    if (!extension_->believed()) {
        error = extension_->whyNot();
        return std::nullopt;
    }
    const auto now = std::chrono::steady_clock::now();
    // After an unanswered call, mayAsk stays false until the backoff's wait has passed, so no call
    // is made and no deadline spent.
    if (!windowsAnswers_.mayAsk(now)) {
        error = "it is asked again only a while after it did not answer";
        return std::nullopt;
    }
    auto reply = queries_->call(extension_->believed()->c_str(), ext::kObjectPath, ext::kInterface,
                                ext::kWindows, kCallDeadline, nullptr, error);
    if (!reply) {
        // Only a missed deadline counts against the extension; a peer's error or a missing owner
        // leaves the backoff as it was.
        if (error.starts_with(BusConnection::kNoAnswer)) {
            windowsAnswers_.unanswered(now);
        }
        return std::nullopt;
    }
    // Any reply counts as answered, even one that is no window list.
    windowsAnswers_.answered();
    std::size_t skipped = 0;
    // skipped counts the windows beyond ShellWindowReader::kMaxWindows, which are left out.
    auto windows = ShellWindowReader::readWindows(reply.get(), skipped);
    if (!windows) {
        error = "its answer was not a window list";
    } else if (skipped > 0) {
        VNL_LOG_LIMITED(LOG_INFO,
                        "workspace: the GNOME Shell extension listed %zu windows more than "
                        "the %zu read; their applications are left out",
                        skipped, ShellWindowReader::kMaxWindows);
    }
    return windows;
}

std::vector<workspace::AppIdentity> GnomeShellWorkspace::runningApplications() const {
    std::vector<workspace::AppIdentity> running;
    std::string error;
    auto windows = readWindows(error);
    if (!windows) {
        VNL_LOG_LIMITED(LOG_INFO,
                        "workspace: the GNOME Shell extension did not list the windows (%s); "
                        "no application is known to run",
                        error.c_str());
        return running;
    }
    // Desktop entries are refreshed once per listing, before any identity is resolved.
    entries_.refresh();
    for (const ShellWindow& window : *windows) {
        workspace::AppIdentity identity = identityOf(window.hints);
        if (identity.bundleId.empty()) {
            continue;
        }
        // A window may outlive its process for a moment; such an owner does not run.
        if (identity.pid != workspace::kNoProcess && !processes_.find(identity.pid)) {
            continue;
        }
        // One entry per application, from the first of its windows, so three windows of one
        // application yield one identity.
        if (std::ranges::none_of(running, [&](const workspace::AppIdentity& seen) {
                return seen.sameApplication(identity);
            })) {
            running.push_back(std::move(identity));
        }
    }
    return running;
}

std::optional<std::vector<workspace::WindowFrame>> GnomeShellWorkspace::frontWindowFrames() const {
    std::vector<workspace::WindowFrame> frames;
    // No front window gives an empty list rather than nothing; this method never returns nothing.
    if (!frontFrame_) {
        return frames;
    }
    const auto toFrame = [](const std::string& title, const WindowFrame& frame) {
        return workspace::WindowFrame{
            title, static_cast<double>(frame.x), static_cast<double>(frame.y),
            static_cast<double>(frame.width), static_cast<double>(frame.height)};
    };
    frames.push_back(toFrame(frontTitle_, *frontFrame_));
    // Without a process id, the front application's other windows cannot be matched, so only the
    // focused one is given.
    if (front_.pid == workspace::kNoProcess) {
        return frames;
    }
    std::string error;
    // A failed listing leaves only the focused frame, and its error is not reported.
    auto windows = readWindows(error);
    for (const ShellWindow& window : windows.value_or(std::vector<ShellWindow>{})) {
        if (window.hints.pid == front_.pid && window.frame &&
            !(window.title == frontTitle_ && *window.frame == *frontFrame_)) {
            frames.push_back(toFrame(window.title, *window.frame));
        }
    }
    return frames;
}

void GnomeShellWorkspace::readNotices() {
    if (!notices_->dispatch()) {
        // With watch_ gone the loop calls this no more, so by this path the loss handler is told
        // once.
        watch_.reset();
        if (lossHandler_) {
            lossHandler_("the session bus went away");
        }
    }
}

void GnomeShellWorkspace::take(const ShellWindow& window) {
    // Without hints.present the frame is cleared, and frontWindowFrames then gives an empty list.
    frontFrame_ = window.hints.present ? window.frame : std::nullopt;
    frontTitle_ = window.title;
    entries_.refresh();
    workspace::AppIdentity identity = identityOf(window.hints);
    // A new window of the same application updates front_ silently; the handler hears only of a
    // change of application.
    if (identity.sameApplication(front_)) {
        front_ = std::move(identity);
        return;
    }
    front_ = std::move(identity);
    log::debug("workspace: in front now: \"%s\" (window \"%s\")", front_.bundleId.c_str(),
               window.title.c_str());
    if (handler_) {
        handler_(front_);
    }
}

workspace::AppIdentity GnomeShellWorkspace::identityOf(const workspace::WindowHints& hints) const {
    // A resolver over the current desktop entries is built for each window; take and
    // runningApplications refresh the entries first.
    return workspace::IdentityResolver(entries_).resolve(hints);
}

int GnomeShellWorkspace::onFrontWindowChanged(sd_bus_message* message, void* userdata,
                                              sd_bus_error*) {
    auto* self = static_cast<GnomeShellWorkspace*>(userdata);
    const char* sender = sd_bus_message_get_sender(message);
    const auto& believed = self->extension_->believed();
    // The sender must be the unique name the owner follower believes in. A signal from any other
    // peer, or one that comes while no owner is believed, is dropped.
    if (sender == nullptr || !believed || *believed != sender) {
        VNL_LOG_LIMITED(LOG_INFO,
                        "workspace: a front window notice from %s, which is not the GNOME "
                        "Shell extension, ignored",
                        sender == nullptr ? "an unnamed peer" : sender);
        return 0;
    }
    auto window = ShellWindowReader::readWindow(message);
    if (!window) {
        VNL_LOG_LIMITED(LOG_INFO,
                        "workspace: a front window notice from the GNOME Shell extension was "
                        "not a window record; ignored");
        return 0;
    }
    self->take(*window);
    return 0;
}

}  // namespace vnl::gnome
