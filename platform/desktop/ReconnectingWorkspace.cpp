#include "platform/desktop/ReconnectingWorkspace.h"

namespace vnl::desktop {
namespace {

constexpr char kFrontWhileLost[] =
    "the keyset stays the one of the last application in front until it is back";

}  // namespace

std::unique_ptr<ReconnectingWorkspace> ReconnectingWorkspace::open(
    runloop::Scheduler& scheduler, Open open, std::unique_ptr<workspace::Workspace> stopgap,
    Reconnector::GaveUp gaveUp, Reconnector::Outcome& outcome, std::string& words) {
    std::unique_ptr<ReconnectingWorkspace> made(new ReconnectingWorkspace(
        scheduler, std::move(open), std::move(stopgap), std::move(gaveUp)));
    outcome = made->reconnector_.start(words);
    if (outcome == Reconnector::Outcome::Never) {
        return nullptr;
    }
    return made;
}

ReconnectingWorkspace::ReconnectingWorkspace(runloop::Scheduler& scheduler, Open open,
                                             std::unique_ptr<workspace::Workspace> stopgap,
                                             Reconnector::GaveUp gaveUp)
    : open_(std::move(open)),
      stopgap_(std::move(stopgap)),
      reconnector_(
          scheduler, "workspace", [this](std::string& words) { return attempt(words); },
          std::move(gaveUp)) {
    if (stopgap_) {
        told_ = stopgap_->frontApplication();
        stopgap_->setFrontAppHandler([this](const workspace::AppIdentity& front) { tell(front); });
    }
}

// While trying again, the desktop is expected back.
bool ReconnectingWorkspace::available() const {
    const workspace::Workspace* now = current();
    return !reconnector_.connected() || (now != nullptr && now->available());
}

workspace::AppIdentity ReconnectingWorkspace::frontApplication() const {
    return told_;
}

void ReconnectingWorkspace::setFrontAppHandler(FrontAppHandler handler) {
    handler_ = std::move(handler);
}

std::vector<workspace::AppIdentity> ReconnectingWorkspace::runningApplications() const {
    const workspace::Workspace* now = current();
    return now != nullptr ? now->runningApplications() : std::vector<workspace::AppIdentity>{};
}

std::optional<std::vector<workspace::WindowFrame>> ReconnectingWorkspace::frontWindowFrames()
    const {
    const workspace::Workspace* now = current();
    return now != nullptr ? now->frontWindowFrames() : std::nullopt;
}

std::string ReconnectingWorkspace::whyNoWindowFrames() const {
    const workspace::Workspace* now = current();
    return now != nullptr ? now->whyNoWindowFrames() : std::string();
}

Reconnector::Outcome ReconnectingWorkspace::attempt(std::string& words) {
    std::unique_ptr<workspace::WorkspacePeer> peer;
    const Reconnector::Outcome outcome = open_(peer, words);
    if (outcome != Reconnector::Outcome::Connected) {
        return outcome;
    }
    peer_ = std::move(peer);
    stopgap_.reset();
    peer_->setFrontAppHandler([this](const workspace::AppIdentity& front) { tell(front); });
    peer_->setLossHandler(
        [this](const std::string& why) { reconnector_.lost(why, kFrontWhileLost); });
    tell(peer_->frontApplication());
    return outcome;
}

// A lost peer still knows what it knew; it answers until it is replaced.
const workspace::Workspace* ReconnectingWorkspace::current() const {
    if (peer_) {
        return peer_.get();
    }
    return stopgap_.get();
}

void ReconnectingWorkspace::tell(const workspace::AppIdentity& front) {
    if (front.sameApplication(told_)) {
        told_ = front;
        return;
    }
    told_ = front;
    if (handler_) {
        handler_(told_);
    }
}

}  // namespace vnl::desktop
