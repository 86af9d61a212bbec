#include "platform/x11/X11Workspace.h"

#include <X11/Xlib.h>

#include <algorithm>

#include "platform/x11/XDisplayConnection.h"
#include "platform/log/Log.h"
#include "platform/plist/Value.h"
#include "platform/workspace/IdentityResolver.h"
#include "platform/x11/XDesktopReader.h"

namespace vnl::x11 {
namespace {

constexpr std::string_view kWithoutDisplay = "workspace: the front application is not followed";

}  // namespace

X11Workspace::X11Workspace(runloop::FdWatcher& loop, std::string_view displayName)
    : notices_(std::make_unique<XDisplayConnection>(displayName, kWithoutDisplay)) {
    if (!notices_->alive()) {
        return;
    }
    queries_ = std::make_unique<XDisplayConnection>(displayName, kWithoutDisplay);
    if (!queries_->alive()) {
        return;
    }
    Display* display = notices_->display();
    noticeReader_ = std::make_unique<XDesktopReader>(display);
    queryReader_ = std::make_unique<XDesktopReader>(queries_->display());
    // Select first, then read: an activation between the two is not lost.
    XSelectInput(display, noticeReader_->root(), PropertyChangeMask);
    front_ = identityOf(*noticeReader_, noticeReader_->activeWindow());
    watch_ = loop.watchReadable(ConnectionNumber(display), [this] { readEvents(); });
    log::info("workspace: following the front application on the X display \"%s\"",
              notices_->name().c_str());
    // Notices that came with the first reads sit in Xlib's queue, which the
    // watch does not see.
    readEvents();
}

X11Workspace::~X11Workspace() {
    watch_.reset();
}

bool X11Workspace::available() const {
    return noticeReader_ != nullptr && notices_->alive() && queries_->alive();
}

std::vector<workspace::AppIdentity> X11Workspace::runningApplications() const {
    std::vector<workspace::AppIdentity> running;
    if (!available()) {
        return running;
    }
    entries_.refresh();
    for (Window window : queryReader_->clientList()) {
        workspace::AppIdentity identity = identityOf(*queryReader_, window);
        if (identity.bundleId.empty()) {
            continue;
        }
        // A window may outlive its process for a moment; such an owner does not run.
        if (identity.pid != workspace::kNoProcess && !processes_.find(identity.pid)) {
            continue;
        }
        if (std::ranges::none_of(
                running, [&](const workspace::AppIdentity& seen) { return seen.sameApplication(identity); })) {
            running.push_back(std::move(identity));
        }
    }
    return running;
}

void X11Workspace::readEvents() {
    if (!notices_->alive()) {
        // The connection logged its loss; the application in front stays as it was.
        watch_.reset();
        return;
    }
    // Reading the new window is a round trip that can bring the next notice
    // with it: keep going until the queue is empty.
    while (takeActivationNotices()) {
        refreshFront();
        if (!notices_->alive()) {
            watch_.reset();
            return;
        }
    }
}

bool X11Workspace::takeActivationNotices() {
    Display* display = notices_->display();
    bool activated = false;
    while (notices_->alive() && XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        const XPropertyEvent& property = event.xproperty;
        activated = activated ||
                    (event.type == PropertyNotify && property.window == noticeReader_->root() &&
                     property.atom == noticeReader_->activeWindowAtom());
    }
    return activated;
}

void X11Workspace::refreshFront() {
    entries_.refresh();
    workspace::AppIdentity now = identityOf(*noticeReader_, noticeReader_->activeWindow());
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

workspace::AppIdentity X11Workspace::identityOf(const XDesktopReader& reader, unsigned long window) const {
    return workspace::IdentityResolver(entries_).resolve(reader.hintsOf(window));
}

}  // namespace vnl::x11
